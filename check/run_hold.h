#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace check {

// The places of a run where a test can hold it (RunHold).
enum class RunPoint {
    // On the run's thread, about to attach: the run is attaching, and a stop
    // leaves it behind as it leaves an attach that waits on the client. Only
    // a release ends this hold, as only the client ends an attach.
    Attach,
    // The table has been told (tableStarted), nothing of it sent to the
    // server yet.
    TableStart,
    // Some rows of the table have been read and told (rows the server hands
    // out: with the prefilter, those that may hold a finding), the next
    // fetch is about to go out: held here, the run is as one whose fetch
    // waits.
    RowFetch,
    // Every table is read (or the run has failed or been stopped), its end
    // not yet told.
    RunEnd,
};

namespace hold_detail {
struct State;
// How many RunHold objects exist; the only thing a run looks at while none does.
extern std::atomic<int> holds;
void pass(RunPoint point, const QString &table, qint64 rows, const std::atomic<bool> *stop);
void wake();
}  // namespace hold_detail

// For tests: holds the first run that reaches a point until the test
// releases it, and tells when a run has got there, so that a test can act
// in the middle of a run without sleeping or a table big enough to still be
// read. Nothing in the program makes one: while none exists, a run passes a
// point at the cost of one atomic load, and its row loop looks for them
// only when it looks at the clock. Except at Attach, a stop of the held run
// ends the hold as it ends a call that waits, and the run goes on as a run
// stopped there does.
class RunHold {
public:
    // table, when given, names the table of TableStart and RowFetch; rows is
    // how many rows of it RowFetch waits for (it holds once at least that
    // many are read). reached, when given, is called on the run's thread as
    // it stops there, before reached() says so. A hold made during a
    // table's rows applies to RowFetch from the next table on.
    explicit RunHold(RunPoint point, const QString &table = {}, qint64 rows = 1, std::function<void()> reached = {});
    // Releases the run it holds.
    ~RunHold();
    RunHold(const RunHold &) = delete;
    RunHold &operator=(const RunHold &) = delete;

    // Whether a run has reached the point, whether or not it still waits there.
    bool reached() const;
    // Blocks the calling thread, without an event loop, until a run has
    // reached the point: false when none did within timeoutMs.
    bool waitUntilReached(int timeoutMs) const;
    // The run goes on; one that comes later passes.
    void release();

private:
    std::shared_ptr<hold_detail::State> state_;
};

// The run's side of a point: returns at once while no hold exists. stop,
// when given, is the run's stop request, which ends a hold there.
inline void passRunPoint(RunPoint point, const QString &table = {}, qint64 rows = 0,
                         const std::atomic<bool> *stop = nullptr)
{
    if (hold_detail::holds.load(std::memory_order_relaxed) != 0)
        hold_detail::pass(point, table, rows, stop);
}

// Whether a hold exists: a table's row loop then looks at every row.
inline bool runHoldsExist()
{
    return hold_detail::holds.load(std::memory_order_relaxed) != 0;
}

// After a run's stop request is set: a run held where a stop ends the hold
// goes on and sees it.
inline void wakeHeldRuns()
{
    if (hold_detail::holds.load(std::memory_order_relaxed) != 0)
        hold_detail::wake();
}

}  // namespace check
