/*
 * Reads each table that passes the name test with a select of its own and logs the date-time
 * values whose rendered length marks them as findings. RunCheck goes through the tables,
 * checkTable measures the values, and appendFinding writes the log lines. Control goes to the
 * caller's hooks at message points, where the formats may change or a stop be asked for, so text_
 * and stopRequested_ are looked at again afterwards. The dataset stays open from one table to the
 * next and is closed before the rollback.
 */
#include "check/date_check.h"

#include "check/check_error.h"
#include "check/finding_lines.h"
#include "check/table_name_rule.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "platform/format_settings.h"

#include <QScopeGuard>

#include <vector>

namespace check {

namespace {

// A long table without findings still lets messages through this often, so
// the window repaints and can be closed.
constexpr qint64 kMessageIntervalMs = 100;
// Rows between looks at the clock.
constexpr unsigned kRowsPerClockCheck = 1024;

const QString kAktid = QStringLiteral("AKTID");

}  // namespace

DateCheck::DateCheck(db::Connection &Database, db::DbTransaction &Transaction, db::Dataset &qryKoll, CheckLog &log,
                     CheckHooks hooks)
    : Database(Database), Transaction(Transaction), qryKoll(qryKoll), log_(log), hooks_(std::move(hooks))
{
    // The scan only reads, and holds its transaction only while it runs: a
    // long-lived read-write transaction would hold back garbage collection
    // for everyone else using the database.
    Transaction.TRParams = QStringList{QStringLiteral("read"), QStringLiteral("isc_tpb_nowait"),
                                       QStringLiteral("read_committed"), QStringLiteral("rec_version")};
    refreshFormats();
}

void DateCheck::refreshFormats()
{
    // The number is read before the settings: a change between the two calls then leaves an old
    // number beside newer formats, and the next call rebuilds once more. In the other order the
    // change could be missed.
    const std::uint64_t generation = platform::formatSettingsGeneration();
    if (text_ && generation == formatsGeneration_)
        return;
    text_ = std::make_unique<DateTimeText>(platform::currentFormatSettings());
    formatsGeneration_ = generation;
    // The assignment to text_ has destroyed any earlier renderer, so the dataset must get the new
    // pointer before it renders again.
    qryKoll.setDateTimeRenderer(text_.get());
}

bool DateCheck::processMessages()
{
    if (hooks_.ProcessMessages)
        hooks_.ProcessMessages();
    // Restarted after the hook, so the time spent in it does not count towards the next interval.
    sinceMessages_.restart();
    refreshFormats();
    return !stopRequested_;
}

void DateCheck::RunCheck()
{
    if (running_)
        return;
    running_ = true;
    stopRequested_ = false;
    // Made only past the early return, so a nested call cannot clear the outer run's flag. Guards
    // run in reverse order: RunEnded is called while running_ is still true.
    auto notRunning = qScopeGuard([this] { running_ = false; });

    QStringList tableNames;
    Database.GetTableNames(tableNames, false);

    if (hooks_.RunStarted)
        hooks_.RunStarted();
    auto always = qScopeGuard([this] {
        // The dataset cannot outlive its transaction.
        qryKoll.Close();
        Transaction.rollbackQuietly();
        if (hooks_.RunEnded)
            hooks_.RunEnded();
    });
    log_.Clear();
    refreshFormats();
    sinceMessages_.start();

    for (const QString &tableName : std::as_const(tableNames)) {
        // Firebird's system tables carry a dollar sign, as in RDB$RELATIONS. A user table with one
        // in its name is passed over too, without a log line.
        if (tableName.contains(u'$'))
            continue;
        checkTable(tableName);
        if (stopRequested_)
            return;
    }
    log_.Append(QStringLiteral("Klar."));
    // The log was emptied at the start, so one entry means the closing line alone. A single
    // finding would give three: header, finding and closing line.
    if (log_.Count() == 1)
        log_.Append(QStringLiteral("Hittade inga felaktiga datum"));
}

void DateCheck::checkTable(const QString &tableName)
{
    if (!isPlainTableName(tableName))
        throw CheckError(QStringLiteral("Tabellen \"%1\" läses inte: namnet kan inte skrivas utan citattecken, "
                                        "och en sats i SQL-dialekt 1 skulle då läsa en annan tabell")
                             .arg(tableName));
    qryKoll.Close();
    qryKoll.SelectSQL = QStringList{QStringLiteral("select * from ") + tableName};
    qryKoll.Open();
    if (hooks_.SetProgress)
        hooks_.SetProgress(qryKoll.selectSqlText());
    if (!processMessages())
        return;
    const QString keyFields = qryKoll.PrimaryKeyFields(tableName);
    RowKeys keys;
    bool firstInTable = true;

    // The fields stay the same for the whole table; only date-time fields are measured.
    std::vector<int> dateTimeFields;
    for (int i = 0; i < qryKoll.FieldCount(); ++i)
        if (qryKoll.Fields(i).DataType() == db::ftDateTime)
            dateTimeFields.push_back(i);

    unsigned rowsSinceClock = 0;
    while (!qryKoll.Eof()) {
        for (const int index : dateTimeFields) {
            const db::Field &field = qryKoll.Fields(index);
            if (field.IsNull())
                continue;  // the empty text: length 0
            const ISC_TIMESTAMP stored = field.storedTimestamp();
            if (!isFindingLength(text_->storedLength(stored.timestamp_date, stored.timestamp_time)))
                continue;
            // Messages let through in this call may replace text_, so it is read through the
            // member for each value and never held in a local.
            appendFinding(tableName, keys, keyFields, qryKoll.FieldName(index), field.AsString(), firstInTable);
            firstInTable = false;
            if (stopRequested_)
                return;
        }
        qryKoll.Next();
        // The clock is read after rows 1024, 2048 and so on; messages go through only if 100 ms
        // have passed since the last time.
        if (++rowsSinceClock == kRowsPerClockCheck) {
            rowsSinceClock = 0;
            if (sinceMessages_.elapsed() >= kMessageIntervalMs && !processMessages())
                return;
        }
    }
}

// Starts with empty keys, so each call repeats the look-ups. The dataset must be open on the
// finding's row, since the key values are read from it.
void DateCheck::AddFinding(const QString &tableName, const QString &keyFields, const QString &fieldName,
                           const QString &valueText, bool firstInTable)
{
    RowKeys keys;
    appendFinding(tableName, keys, keyFields, fieldName, valueText, firstInTable);
}

void DateCheck::lookUpKeys(RowKeys &keys, const QString &keyFields) const
{
    int aktidIndex;
    keys.names = chooseKeyFields(keyFields, qryKoll.FieldExist(kAktid, aktidIndex));
    keys.known = true;
}

void DateCheck::appendFinding(const QString &tableName, RowKeys &keys, const QString &keyFields,
                              const QString &fieldName, const QString &valueText, bool firstInTable)
{
    // The same steps in the same order as for a single finding; a table's
    // later findings skip the look-ups, whose answers cannot change while
    // its dataset stays open.
    const bool lookUp = !keys.known;
    if (lookUp)
        lookUpKeys(keys, keyFields);
    if (firstInTable)
        log_.Append(headerLine(tableName, keys.names));
    // lookUpKeys has set known by now, hence the copy in lookUp. The field pointers are kept, but
    // their values are read for each finding, as the dataset moves on. An empty name leaves null,
    // which prints as empty text.
    if (lookUp) {
        const QString *names[] = {&keys.names.first, &keys.names.second, &keys.names.third};
        for (int i = 0; i < 3; ++i)
            keys.fields[i] = names[i]->isEmpty() ? nullptr : &qryKoll.FieldByName(*names[i]);
    }
    auto valueOf = [](const db::Field *field) { return field ? field->AsString() : QString(); };
    log_.Append(findingLine(valueOf(keys.fields[0]), valueOf(keys.fields[1]), valueOf(keys.fields[2]), fieldName,
                            valueText));
    processMessages();
}

QString DateCheck::PadField(const QString &text, int width)
{
    return padField(text, width);
}

}  // namespace check
