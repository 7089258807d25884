#pragma once

#include "check/check_hooks.h"
#include "check/check_log.h"
#include "check/date_time_text.h"
#include "check/finding_lines.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <memory>

namespace db {
class Connection;
class DbTransaction;
class Dataset;
class Field;
}  // namespace db

namespace check {

// The date check over every user table of the connected database: each
// date-time value whose text under the regional formats has an unexpected
// length is logged with the key of its row.
class DateCheck {
public:
    DateCheck(db::Connection &Database, db::DbTransaction &Transaction, db::Dataset &qryKoll, CheckLog &log,
              CheckHooks hooks = {});

    // Runs the whole check. Errors pass to the caller; the run's transaction
    // is ended and RunEnded called on every path. A call while a run is in
    // progress (from a message point) does nothing.
    void RunCheck();

    bool running() const { return running_; }
    // The run stops at its next message point, keeping the log as it stands.
    void requestStop() { stopRequested_ = true; }

    // Appends the table's header line (when firstInTable) and the finding line.
    void AddFinding(const QString &tableName, const QString &keyFields, const QString &fieldName,
                    const QString &valueText, bool firstInTable);

    // The text filled with blanks or cut to exactly width characters.
    static QString PadField(const QString &text, int width);

private:
    // The key columns of the finding lines, looked up at the first finding of
    // a table and kept for the rest of it.
    struct RowKeys {
        bool known = false;
        KeyFields names;
        const db::Field *fields[3] = {nullptr, nullptr, nullptr};
    };
    void lookUpKeys(RowKeys &keys, const QString &keyFields) const;
    void appendFinding(const QString &tableName, RowKeys &keys, const QString &keyFields, const QString &fieldName,
                       const QString &valueText, bool firstInTable);

    void checkTable(const QString &tableName);
    // Lets messages through; false when a stop was asked for meanwhile.
    bool processMessages();
    // The formats may change while messages are let through.
    void refreshFormats();

    db::Connection &Database;
    db::DbTransaction &Transaction;
    db::Dataset &qryKoll;
    CheckLog &log_;
    CheckHooks hooks_;
    bool running_ = false;
    bool stopRequested_ = false;
    std::unique_ptr<DateTimeText> text_;
    std::uint64_t formatsGeneration_ = 0;
    QElapsedTimer sinceMessages_;
};

}  // namespace check
