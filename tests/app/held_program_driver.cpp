// The program as it is, with its run held at a point for the tests that act
// on a run in progress from outside (a signal, as from a terminal or a
// service manager). The environment names the point: DK_HOLD is
// "attach", "table-start", "row-fetch" or "run-end", DK_HOLD_TABLE the
// table and DK_HOLD_ROWS the rows of it that "row-fetch" waits for. Once a
// run is there, the file that DK_HOLD_REACHED names is made. Nothing
// releases the hold: a stop ends it, except at the attach.

#include "app/program_main.h"
#include "check/run_hold.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

std::optional<check::RunPoint> pointNamed(const QByteArray &name)
{
    if (name == "attach")
        return check::RunPoint::Attach;
    if (name == "table-start")
        return check::RunPoint::TableStart;
    if (name == "row-fetch")
        return check::RunPoint::RowFetch;
    if (name == "run-end")
        return check::RunPoint::RunEnd;
    return std::nullopt;
}

std::unique_ptr<check::RunHold> holdFromEnvironment()
{
    const std::optional<check::RunPoint> point = pointNamed(qgetenv("DK_HOLD"));
    if (!point)
        return nullptr;
    const QString reachedFile = qEnvironmentVariable("DK_HOLD_REACHED");
    return std::make_unique<check::RunHold>(*point, qEnvironmentVariable("DK_HOLD_TABLE"),
                                            qEnvironmentVariableIntValue("DK_HOLD_ROWS"), [reachedFile] {
                                                QFile reached(reachedFile);
                                                if (!reached.open(QIODevice::WriteOnly))
                                                    std::abort();
                                            });
}

}  // namespace

int main(int argc, char *argv[])
{
    // Gone only once the program has ended every run: a run held at the
    // attach makes it end without waiting, as an attach the client waits on.
    const std::unique_ptr<check::RunHold> hold = holdFromEnvironment();
    return app::programMain(argc, argv);
}
