// The check itself, without the window: one check::CheckJob over every table,
// run on this thread, with a listener that keeps the log's lines in memory.
//
//   check_run DATABASE [PASSWORD]
//
// Prints "lines=N seconds=S hwm_kb=K": the log's line count, the time of the
// run (the attachment is made before the clock starts) and the peak resident
// memory of the process at the end.

#include "bench/bench_formats.h"
#include "bench/measure.h"
#include "check/check_job.h"
#include "check/check_listener.h"
#include "db/connection.h"
#include "platform/error.h"

#include <QStringList>

namespace {

// The log as a front end keeps it.
class LinesInMemory : public check::CheckListener {
public:
    void runStarted(int) override { lines.clear(); }
    void logLine(const QString &line) override { lines << line; }
    void runEnded(const check::RunOutcome &result) override { outcome = result; }
    QStringList lines;
    check::RunOutcome outcome;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_run DATABASE [PASSWORD]\n");
        return 2;
    }
    try {
        db::Connection connection{QStringLiteral("Form1.Database")};
        connection.DBName = QString::fromLocal8Bit(argv[1]);
        if (argc > 2)
            connection.ConnectParams.setPassword(QString::fromLocal8Bit(argv[2]));
        connection.setConnected(true);

        LinesInMemory log;
        check::CheckJob job(connection, bench::benchFormats(), log);
        const auto start = std::chrono::steady_clock::now();
        job.run();
        const double seconds = bench::secondsSince(start);
        if (log.outcome.status != check::RunOutcome::Status::Done)
            bench::fail("the run failed: " + log.outcome.error.toStdString());
        std::printf("lines=%lld seconds=%.4f hwm_kb=%ld\n", static_cast<long long>(log.lines.size()), seconds,
                    bench::peakResidentKb());
    } catch (const platform::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
