// The check itself, without the window: check::DateCheck over every table
// with a log that keeps its lines in memory and hooks that do nothing.
//
//   check_run DATABASE [PASSWORD]
//
// Prints "lines=N seconds=S hwm_kb=K": the log's line count, the time of
// RunCheck (the attachment is made before the clock starts) and the peak
// resident memory of the process at the end.

#include "bench/bench_formats.h"
#include "bench/measure.h"
#include "check/check_log.h"
#include "check/date_check.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "db/dataset.h"
#include "db/transaction.h"
#include "tests/support/memory_log.h"

#include <QStringList>

namespace {

using fbtest::MemoryLog;

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_run DATABASE [PASSWORD]\n");
        return 2;
    }
    platform::setCurrentFormatSettings(bench::benchFormats());
    try {
        db::Connection Database{QStringLiteral("Form1.Database")};
        db::DbTransaction Transaction{QStringLiteral("Form1.Transaction")};
        db::Dataset qryKoll{QStringLiteral("Form1.qryKoll")};
        Database.DBName = QString::fromLocal8Bit(argv[1]);
        if (argc > 2)
            Database.ConnectParams.setPassword(QString::fromLocal8Bit(argv[2]));
        Database.DefaultTransaction = &Transaction;
        Transaction.setDefaultDatabase(&Database);
        qryKoll.setDatabase(&Database);
        qryKoll.setTransaction(&Transaction);
        Database.setConnected(true);

        MemoryLog log;
        check::DateCheck check(Database, Transaction, qryKoll, log);
        const auto start = std::chrono::steady_clock::now();
        check.RunCheck();
        const double seconds = bench::secondsSince(start);
        std::printf("lines=%d seconds=%.4f hwm_kb=%ld\n", log.Count(), seconds, bench::peakResidentKb());
    } catch (const db::DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
