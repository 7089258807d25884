// The check itself, without the window: one check::CheckJob over every table,
// run on this thread, with a listener that keeps the log's lines in memory,
// made from the findings as they come.
//
//   check_run [--no-prefilter | --select-all] [--formats bench|swedish]
//             [--date-format FORMAT] [--time-format FORMAT] [--shares] DATABASE [PASSWORD]
//
//   --no-prefilter   only the needed columns, every row (no finding condition)
//   --select-all     "select *" of every table, every row: how the check read
//                    before it narrowed its statements
//   --formats        bench (default): hours without a leading zero, 09:30 a
//                    finding; swedish: "yyyy-MM-dd" and "hh:mm:ss", under
//                    which no value the engine stores is a finding
//   --date-format, --time-format
//                    these formats in place of those of --formats, as the
//                    program's options of the same names put them there
//   --shares         after the timed run, counts with count(*) what the
//                    engine holds and what the run's reading lets through
//
// Prints "lines=N seconds=S hwm_kb=K": the log's line count, the time of the
// run (the attachment is made before the clock starts) and the peak resident
// memory of the process at the end. With --shares also "fetched=F walked=W
// rows=R": rows the run's statements hand out, rows the engine walked for it
// (as the run counted them) and rows in the user tables.

#include "bench/bench_formats.h"
#include "bench/measure.h"
#include "check/check_job.h"
#include "check/check_listener.h"
#include "check/finding_condition.h"
#include "check/format_problem.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "platform/error.h"
#include "platform/regional_formats.h"
#include "report/finding_lines.h"

#include <QStringList>

#include <cstring>
#include <map>

namespace {

// The log as a front end keeps it.
class LinesInMemory : public check::CheckListener {
public:
    void runStarted(int) override
    {
        lines.clear();
        findingLines_ = {};
    }
    void findingFound(const check::Finding &finding) override { findingLines_.append(finding, lines); }
    void runEnded(const check::RunOutcome &result) override
    {
        outcome = result;
        lines << report::closingLines(result);
    }
    QStringList lines;
    check::RunOutcome outcome;

private:
    report::FindingLines findingLines_;
};

qint64 countOf(db::Dataset &query, const QString &sql)
{
    query.close();
    query.selectSql = QStringList{sql};
    query.open();
    bool ok = false;
    const qint64 count = query.field(0).asString().toLongLong(&ok);
    query.close();
    if (!ok)
        bench::fail("no count from " + sql.toStdString());
    return count;
}

struct Shares {
    qint64 fetched = 0;
    qint64 rows = 0;
};

// What the run's statements hand out, counted by the engine from the same
// rules the run reads by: every row for "select *", every row of a table
// with a date-time column for the needed columns alone, and with the
// prefilter the rows the formats' finding condition lets through.
Shares countShares(db::Connection &connection, const platform::FormatSettings &formats,
                   const check::ReadOptions &options)
{
    db::DbTransaction transaction(connection, db::readOnlyParameters());
    db::Dataset query(QStringLiteral("shares"));
    query.setDatabase(&connection);
    query.setTransaction(&transaction);

    std::map<QString, QStringList> dateTimeColumns;
    query.selectSql = QStringList{
        QStringLiteral("select r.rdb$relation_name, f.rdb$field_type, rf.rdb$field_name from rdb$relations r "
                       "left join rdb$relation_fields rf on rf.rdb$relation_name = r.rdb$relation_name "
                       "left join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "where r.rdb$view_blr is null and r.rdb$system_flag = 0 "
                       "order by r.rdb$relation_name, rf.rdb$field_position")};
    for (query.open(); !query.atEnd(); query.next()) {
        QStringList &columns = dateTimeColumns[query.field(0).asString().trimmed()];
        if (query.field(1).asString() == QLatin1String("35"))
            columns << query.field(2).asString().trimmed();
    }
    query.close();

    const check::FindingCondition condition = check::FindingCondition::compile(formats);
    Shares shares;
    for (const auto &[table, columns] : dateTimeColumns) {
        if (table.contains(u'$'))
            continue;
        const qint64 rows = countOf(query, QStringLiteral("select count(*) from ") + table);
        shares.rows += rows;
        if (!options.neededColumnsOnly && !options.prefilter) {
            shares.fetched += rows;
            continue;
        }
        if (columns.isEmpty())
            continue;
        if (!options.prefilter || condition.kind() == check::FindingCondition::Kind::Always) {
            shares.fetched += rows;
            continue;
        }
        if (condition.kind() == check::FindingCondition::Kind::Never)
            continue;
        QStringList terms;
        for (const QString &column : columns)
            terms << condition.sql(column);
        shares.fetched +=
            countOf(query, QStringLiteral("select count(*) from %1 where %2").arg(table, terms.join(u" or ")));
    }
    // The transaction only read: it is rolled back as it goes.
    return shares;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: check_run [--no-prefilter | --select-all] [--formats bench|swedish] "
                 "[--date-format FORMAT] [--time-format FORMAT] [--shares] DATABASE [PASSWORD]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char **argv)
{
    check::ReadOptions options;
    platform::FormatSettings formats = bench::benchFormats();
    bool shares = false;
    QString dateFormat;
    QString timeFormat;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (std::strcmp(argv[arg], "--no-prefilter") == 0) {
            options = check::ReadOptions{true, false};
        } else if (std::strcmp(argv[arg], "--select-all") == 0) {
            options = check::ReadOptions{false, false};
        } else if (std::strcmp(argv[arg], "--shares") == 0) {
            shares = true;
        } else if (std::strcmp(argv[arg], "--formats") == 0 && arg + 1 < argc) {
            const char *name = argv[++arg];
            if (std::strcmp(name, "swedish") == 0)
                formats = fbtest::swedishFormats(true);
            else if (std::strcmp(name, "bench") != 0)
                usage();
        } else if (std::strcmp(argv[arg], "--date-format") == 0 && arg + 1 < argc) {
            dateFormat = QString::fromLocal8Bit(argv[++arg]);
            if (check::shortDateFormatProblem(dateFormat) != check::FormatProblem::None)
                usage();
        } else if (std::strcmp(argv[arg], "--time-format") == 0 && arg + 1 < argc) {
            timeFormat = QString::fromLocal8Bit(argv[++arg]);
            if (check::longTimeFormatProblem(timeFormat) != check::FormatProblem::None)
                usage();
        } else {
            usage();
        }
    }
    if (arg >= argc)
        usage();
    formats = platform::withRegionalFormats(formats, dateFormat, timeFormat);
    try {
        db::Connection connection{QStringLiteral("Form1.Database")};
        connection.databaseName = QString::fromLocal8Bit(argv[arg]);
        if (arg + 1 < argc)
            connection.connectParams.setPassword(QString::fromLocal8Bit(argv[arg + 1]));
        connection.setConnected(true);

        LinesInMemory log;
        check::CheckJob job(connection, formats, log, options);
        const auto start = std::chrono::steady_clock::now();
        job.run();
        const double seconds = bench::secondsSince(start);
        if (log.outcome.status != check::RunOutcome::Status::Done)
            bench::fail("the run failed: " + log.outcome.error.toStdString());
        std::printf("lines=%lld seconds=%.4f hwm_kb=%ld", static_cast<long long>(log.lines.size()), seconds,
                    bench::peakResidentKb());
        if (shares) {
            const Shares counted = countShares(connection, formats, options);
            std::printf(" fetched=%lld walked=%lld rows=%lld", static_cast<long long>(counted.fetched),
                        static_cast<long long>(log.outcome.rows), static_cast<long long>(counted.rows));
        }
        std::printf("\n");
    } catch (const platform::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
