#pragma once

#include "db/refusal.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace check {

// How a run ended, and how far it came.
struct RunOutcome {
    enum class Status {
        Done,     // every table read
        Stopped,  // asked to stop; the log keeps what it had
        Failed,   // an error ended it; the log keeps what it had
    };
    Status status = Status::Done;
    // The error's text when Failed, as the database or the system gave it;
    // report::runErrorText tells it to people.
    QString error;
    bool connectionLost = false;  // the error was the attachment's loss
    // What of the settings the error points at, where the client refused the attach.
    db::Refusal refusal = db::Refusal::None;
    // The error was that failedTable's name cannot be written unquoted.
    bool tableNameNotPlain = false;
    QString failedTable;  // the table being read when it failed, if any
    int tableCount = 0;   // tables to read
    // The tables left out by rule: a "$" in the name (the tables of tools
    // and of the engine's own kind). In the order of the table list.
    QStringList skippedTables;
    int tablesRead = 0;  // tables read to their end
    qint64 rows = 0;
    qint64 findings = 0;
    // The formats of every table read allow no finding, so no row had to be
    // read: 0 rows then means nothing was needed, not nothing checked.
    bool findingsRuledOut = false;
    qint64 elapsedMs = 0;
    // The regional formats the last table was read with.
    QString dateFormat;
    QString timeFormat;
};

}  // namespace check

Q_DECLARE_METATYPE(check::RunOutcome)
