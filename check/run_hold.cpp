#include "check/run_hold.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace check {

namespace hold_detail {

struct State {
    RunPoint point;
    QString table;
    qint64 rows;
    std::function<void()> reached;
    // Guarded by the registry's mutex. A run has taken the hold; it has been
    // told (reached called) and waits, or has waited.
    bool taken = false;
    bool wasReached = false;
    bool released = false;
};

}  // namespace hold_detail

namespace {

// Every hold that exists, in the order they were made; a run takes the
// first one that matches and has not been reached.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<hold_detail::State>> holds;
};

Registry &registry()
{
    // Never destroyed: a run's thread may pass a point while the process ends.
    static Registry *const instance = new Registry;
    return *instance;
}

}  // namespace

namespace hold_detail {

std::atomic<int> holds{0};

void pass(RunPoint point, const QString &table, qint64 rows, const std::atomic<bool> *stop)
{
    Registry &r = registry();
    std::shared_ptr<State> hold;
    {
        std::lock_guard lock(r.mutex);
        for (const std::shared_ptr<State> &candidate : r.holds) {
            if (candidate->point != point || candidate->taken || candidate->released)
                continue;
            if (!candidate->table.isEmpty() && candidate->table != table)
                continue;
            if (point == RunPoint::RowFetch && rows < candidate->rows)
                continue;
            hold = candidate;
            hold->taken = true;
            break;
        }
    }
    if (!hold)
        return;
    // Told first, so that whoever hears that the run is there finds what
    // the call did.
    if (hold->reached)
        hold->reached();
    std::unique_lock lock(r.mutex);
    hold->wasReached = true;
    r.changed.notify_all();
    r.changed.wait(lock, [&] { return hold->released || (stop && stop->load()); });
}

void wake()
{
    Registry &r = registry();
    // Taken so that a run about to wait sees the request once it waits.
    {
        std::lock_guard lock(r.mutex);
    }
    r.changed.notify_all();
}

}  // namespace hold_detail

RunHold::RunHold(RunPoint point, const QString &table, qint64 rows, std::function<void()> reached)
    : state_(std::make_shared<hold_detail::State>())
{
    state_->point = point;
    state_->table = table;
    state_->rows = std::max<qint64>(rows, 1);
    state_->reached = std::move(reached);
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.holds.push_back(state_);
    hold_detail::holds.fetch_add(1);
}

RunHold::~RunHold()
{
    release();
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.holds.erase(std::remove(r.holds.begin(), r.holds.end(), state_), r.holds.end());
    hold_detail::holds.fetch_sub(1);
}

bool RunHold::reached() const
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return state_->wasReached;
}

bool RunHold::waitUntilReached(int timeoutMs) const
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_->wasReached; });
}

void RunHold::release()
{
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        state_->released = true;
    }
    r.changed.notify_all();
}

}  // namespace check
