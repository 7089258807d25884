#include "check/check_runner.h"

#include "check/check_error.h"
#include "check/check_job.h"
#include "check/check_listener.h"
#include "check/parallel_tables.h"
#include "check/run_hold.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "platform/error.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace check {

namespace {

std::atomic<int> callsLeft{0};

// Inside a catch block: what the client refused, where it was the client.
db::Refusal currentRefusal()
{
    try {
        throw;
    } catch (const db::DatabaseError &error) {
        return error.refusal();
    } catch (...) {
        return db::Refusal::None;
    }
}

}  // namespace

// One thing the run told, kept until the runner's thread takes it.
struct CheckRunner::Event {
    enum class Kind { Attaching, RunStarted, TableStarted, TableOpened, RowsRead, Finding, StopWaiting, RunEnded };
    explicit Event(Kind kind) : kind(kind) {}
    Kind kind;
    int number = 0;
    int count = 0;
    qint64 rows = 0;
    QString text;
    Finding finding;
    RunOutcome outcome;
    // With RunEnded: the run's connection, going back.
    std::unique_ptr<db::Connection> connection;
};

// The events of a run, handed to the runner's thread in batches: the run
// appends and, when no delivery is due, posts one; a delivery takes
// everything that came meanwhile and, while events keep coming, the next
// follows a few milliseconds later instead of at the next event. Waking the
// receiving thread for every finding would cost more than the findings.
class CheckRunner::Queue : public CheckListener {
public:
    explicit Queue(CheckRunner &runner) : runner_(&runner) {}

    void attaching() { push(Event(Event::Kind::Attaching)); }
    void runStarted(int tableCount) override
    {
        Event event(Event::Kind::RunStarted);
        event.count = tableCount;
        push(std::move(event));
    }
    void tableStarted(int number, int tableCount, const QString &tableName) override
    {
        Event event(Event::Kind::TableStarted);
        event.number = number;
        event.count = tableCount;
        event.text = tableName;
        push(std::move(event));
    }
    void tableOpened(const QString &statement) override
    {
        Event event(Event::Kind::TableOpened);
        event.text = statement;
        push(std::move(event));
    }
    void rowsRead(qint64 rows) override
    {
        Event event(Event::Kind::RowsRead);
        event.rows = rows;
        push(std::move(event));
    }
    void findingFound(const Finding &finding) override
    {
        Event event(Event::Kind::Finding);
        event.finding = finding;
        push(std::move(event));
    }
    void stopWaiting() { push(Event(Event::Kind::StopWaiting)); }
    // The end goes with the connection, once the job is gone (ended()).
    void runEnded(const RunOutcome &) override {}
    void ended(const RunOutcome &outcome, std::unique_ptr<db::Connection> connection)
    {
        Event event(Event::Kind::RunEnded);
        event.outcome = outcome;
        event.connection = std::move(connection);
        push(std::move(event));
    }

    // Empty when nothing came since the last take; the next event then posts a delivery.
    std::vector<Event> take()
    {
        std::lock_guard lock(mutex_);
        if (events_.empty())
            posted_ = false;
        return std::exchange(events_, {});
    }

    // The runner lets go of the run: what it tells from now on, and what it
    // told and was not taken, goes nowhere. The connection of an end not
    // taken is given back on the thread that lets go, or on the run's own.
    void release()
    {
        std::vector<Event> dropped;
        std::lock_guard lock(mutex_);
        runner_ = nullptr;
        dropped.swap(events_);
    }

    // Closes the connection of an end not yet taken, on the calling thread;
    // the end itself still goes out, without it.
    void closeConnection()
    {
        std::unique_ptr<db::Connection> closed;
        std::lock_guard lock(mutex_);
        for (Event &event : events_)
            if (event.connection)
                closed = std::move(event.connection);
    }

private:
    void push(Event &&event)
    {
        std::lock_guard lock(mutex_);
        if (runner_ == nullptr)
            return;  // the event, and a connection with it, goes when this returns
        events_.push_back(std::move(event));
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(runner_, &CheckRunner::deliver, Qt::QueuedConnection);
        }
    }

    std::mutex mutex_;
    CheckRunner *runner_;
    std::vector<Event> events_;
    bool posted_ = false;
};

// One run on a thread of its own, which owns the run's connection and job.
// The runner shares it with that thread and may let go first: the run then
// ends by itself and closes its attachment.
class CheckRunner::Run {
public:
    Run(CheckRunner &runner, std::unique_ptr<db::Connection> connection, const platform::FormatSettings *formats,
        Connect connect, Release release, ReadOptions options)
        : queue(runner), connection_(std::move(connection)), connect_(std::move(connect)), release_(std::move(release))
    {
        clock_.start();
        if (formats) {
            job_ = std::make_unique<CheckJob>(*connection_, *formats, queue, options);
            dateFormat_ = formats->shortDateFormat;
            timeFormat_ = formats->longTimeFormat;
            if (connect_)
                job_->setConnect([this] { attachHere(); });
        }
    }
    ~Run()
    {
        // execute() joins the stopper; this only covers a run never executed.
        if (stopper_.joinable())
            stopper_.join();
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // The stop, asked once; it only starts the thread that does what it
    // takes (stopSteps()), so that whoever asks never waits on the client.
    void stop()
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || finished_)
            return;
        stopping_ = true;
        if (job_)
            stopper_ = std::thread([this] { stopSteps(); });
    }

    // A run that waits on the client's attach is left to it, since nothing
    // can cancel an attach, and so, where stuckToo, is one whose stop waits
    // on a call the client cannot interrupt: true when this run is one. It
    // ends once the client returns, without telling anyone.
    bool leaveBehindIfWaiting(bool stuckToo)
    {
        std::lock_guard lock(mutex_);
        if (ended_ || !(attaching_ || (stuckToo && isStuck())))
            return false;
        if (!leftBehind_) {
            leftBehind_ = true;
            ++callsLeft;
        }
        return true;
    }

    // Until the run's thread is done with the client and its connection is
    // closed or handed back, up to timeoutMs; a run waiting on an attach or
    // on a call the client cannot interrupt is left behind at once. True
    // when the run has ended.
    bool waitForEnd(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return ended_ || attaching_ || isStuck(); });
        if (!ended_ && (attaching_ || isStuck()) && !leftBehind_) {
            leftBehind_ = true;
            ++callsLeft;
        }
        return ended_;
    }

    bool isAttaching()
    {
        std::lock_guard lock(mutex_);
        return attaching_ && !ended_;
    }

    // The stop waits on a call the client cannot interrupt.
    bool stopIsStuck()
    {
        std::lock_guard lock(mutex_);
        return isStuck();
    }

    // The job never goes before the run, and takes the formats under a lock
    // of its own that no client call holds.
    void setFormats(const platform::FormatSettings &formats)
    {
        if (job_)
            job_->setFormats(formats);
    }

    // How a run left behind while attaching shows: stopped before it began.
    RunOutcome stoppedOutcome() const
    {
        RunOutcome outcome;
        outcome.status = RunOutcome::Status::Stopped;
        outcome.elapsedMs = clock_.elapsed();
        outcome.dateFormat = dateFormat_;
        outcome.timeFormat = timeFormat_;
        return outcome;
    }

    // On the run's thread, the whole of it. The run has ended only once its
    // connection is closed or in the queue: a runner that waits for the end
    // (or the process's end) then finds nothing of the run in the client.
    void execute()
    {
        RunOutcome outcome;
        if (job_) {
            job_->run();
            outcome = job_->outcome();
        } else {
            try {
                attachHere();
            } catch (...) {
                outcome.status = stopRequested() ? RunOutcome::Status::Stopped : RunOutcome::Status::Failed;
                outcome.error = platform::currentExceptionText();
                if (outcome.status == RunOutcome::Status::Failed)
                    outcome.refusal = currentRefusal();
            }
            outcome.elapsedMs = clock_.elapsed();
        }
        // No stop starts from here on; one under way is done with the job
        // and the connection before the connection goes.
        std::thread stopper;
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            stopper.swap(stopper_);
        }
        changed_.notify_all();
        if (stopper.joinable())
            stopper.join();
        // Nothing cancels on the attachment any more.
        if (release_ && connection_)
            release_(*connection_);
        // Handed back with the end; closed here where the runner has let go.
        queue.ended(outcome, std::move(connection_));
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
            if (leftBehind_)
                --callsLeft;
        }
        changed_.notify_all();
    }

    Queue queue;

private:
    // Attaches on the run's thread; while it waits on the client, a stop
    // leaves the run behind.
    void attachHere()
    {
        queue.attaching();
        {
            std::lock_guard lock(mutex_);
            attaching_ = true;
        }
        changed_.notify_all();
        auto attached = qScopeGuard([this] {
            std::lock_guard lock(mutex_);
            attaching_ = false;
        });
        passRunPoint(RunPoint::Attach);
        connect_(*connection_);
        if (stopRequested())
            throw CheckError(QStringLiteral("stopped while attaching"));
    }

    bool stopRequested()
    {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    // Under mutex_.
    bool isStuck() const { return stuck_ && !finished_; }

    // The stop policy, on a thread of its own: a cancel at once and again
    // until the run's job has finished, since a cancel that comes between
    // two client calls is lost; an attachment whose server does not answer
    // the cancel is cut. A client that cannot cancel takes the stop between
    // two calls (the job looks at every row then); a call that has not
    // returned when the attachment would be cut is waited on, and the
    // runner hears so. The client calls go without the run's lock, which
    // the runner's thread takes.
    void stopSteps()
    {
        QElapsedTimer clock;
        clock.start();
        std::unique_lock lock(mutex_);
        while (!finished_) {
            const bool abort = clock.elapsed() >= kAbortAfterMs;
            lock.unlock();
            if (abort && !connection_->canCancel()) {
                {
                    std::lock_guard stuck(mutex_);
                    stuck_ = true;
                }
                changed_.notify_all();
                queue.stopWaiting();
                return;
            }
            if (abort) {
                job_->abortConnection();
                return;
            }
            job_->requestStop();
            lock.lock();
            changed_.wait_for(lock, std::chrono::milliseconds(kAskAgainMs), [this] { return finished_; });
        }
    }

    std::unique_ptr<db::Connection> connection_;
    Connect connect_;
    Release release_;
    // Lives as long as the run: the stopper and setFormats() may reach it
    // until the end.
    std::unique_ptr<CheckJob> job_;
    QElapsedTimer clock_;
    QString dateFormat_;
    QString timeFormat_;

    // Guards what follows; never held across a client call.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool attaching_ = false;
    bool stopping_ = false;
    // The stop waits on a call the client cannot interrupt.
    bool stuck_ = false;
    // The job or the attach has returned: no stopper starts any more.
    bool finished_ = false;
    // The connection is closed or handed back: nothing of the run is left
    // in the client.
    bool ended_ = false;
    bool leftBehind_ = false;
    std::thread stopper_;
};

// The threads of all runs of the process, from their start until they are
// joined: by a later start, or by the process's end, which waits for them
// (waitForEveryRun). Never destroyed, so that a thread the end could not
// wait for finds it still there.
class CheckRunner::Threads {
public:
    static Threads &instance()
    {
        static Threads *const threads = new Threads;
        return *threads;
    }

    void launch(const std::shared_ptr<Run> &run)
    {
        std::lock_guard lock(mutex_);
        joinFinished();
        Entry &entry = entries_.emplace_back();
        entry.run = run;
        entry.key = run.get();
        entry.thread = std::thread([this, &entry, run = run]() mutable {
            run->execute();
            // The run goes here unless its runner still holds it.
            run.reset();
            std::lock_guard lock(mutex_);
            entry.finished = true;
            changed_.notify_all();
        });
    }

    // The runs whose threads have not been joined.
    std::vector<std::shared_ptr<Run>> runs()
    {
        std::vector<std::shared_ptr<Run>> alive;
        std::lock_guard lock(mutex_);
        for (const Entry &entry : entries_)
            if (std::shared_ptr<Run> run = entry.run.lock())
                alive.push_back(std::move(run));
        return alive;
    }

    // True when the thread of run has finished within timeoutMs; every
    // finished thread is joined either way.
    bool waitFor(const Run *run, int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        const bool finished = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this, run] {
            return std::none_of(entries_.begin(), entries_.end(),
                                [run](const Entry &entry) { return entry.key == run && !entry.finished; });
        });
        joinFinished();
        return finished;
    }

    // True when every thread has finished within timeoutMs; those that
    // have are joined either way.
    bool waitForAll(int timeoutMs)
    {
        std::unique_lock lock(mutex_);
        const bool all = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
            return std::all_of(entries_.begin(), entries_.end(), [](const Entry &entry) { return entry.finished; });
        });
        joinFinished();
        return all;
    }

private:
    struct Entry {
        std::weak_ptr<Run> run;
        const Run *key = nullptr;
        std::thread thread;
        bool finished = false;
    };

    // Under mutex_: a finished thread only returns, so the join is short.
    void joinFinished()
    {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!it->finished) {
                ++it;
                continue;
            }
            it->thread.join();
            it = entries_.erase(it);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Entry> entries_;
};

CheckRunner::CheckRunner(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<check::RunOutcome>();
    qRegisterMetaType<check::Finding>();
}

CheckRunner::~CheckRunner()
{
    if (!run_)
        return;
    // What the run tells from now on goes nowhere, and its connection is
    // closed: here when its end has come already, else on its own thread
    // before it ends.
    run_->queue.release();
    run_->stop();
    // The thread only notes its end once the run has ended: joined here.
    if (run_->waitForEnd(kEndWaitMs))
        Threads::instance().waitFor(run_.get(), kEndWaitMs);
}

int CheckRunner::callsLeftBehind()
{
    return callsLeft.load() + ParallelTables::helperAttachesLeftBehind();
}

bool CheckRunner::waitForEveryRun(int timeoutMs)
{
    // An attach a run's reading left behind is still in the client too.
    return Threads::instance().waitForAll(timeoutMs) && ParallelTables::helperAttachesLeftBehind() == 0;
}

bool CheckRunner::endEveryRun(int timeoutMs)
{
    Threads &threads = Threads::instance();
    std::vector<std::shared_ptr<Run>> runs = threads.runs();
    for (const std::shared_ptr<Run> &run : runs)
        run->stop();
    if (callsLeftBehind() > 0 ||
        std::any_of(runs.begin(), runs.end(), [](const std::shared_ptr<Run> &run) { return run->isAttaching(); }))
        return false;
    // A call the client cannot interrupt shows within kAbortAfterMs.
    for (const std::shared_ptr<Run> &run : runs)
        if (!run->waitForEnd(timeoutMs))
            return false;
    // Every run is stopping; a cancelled call ends within a second.
    const bool ended = threads.waitForAll(timeoutMs);
    if (ended)
        for (const std::shared_ptr<Run> &run : runs)
            run->queue.closeConnection();
    return ended;
}

bool CheckRunner::start(std::unique_ptr<db::Connection> &&connection, const platform::FormatSettings &formats,
                        Connect connect, Release release, ReadOptions options)
{
    return begin(std::move(connection), &formats, std::move(connect), std::move(release), options);
}

bool CheckRunner::attach(std::unique_ptr<db::Connection> &&connection, Connect connect, Release release)
{
    return begin(std::move(connection), nullptr, std::move(connect), std::move(release));
}

bool CheckRunner::begin(std::unique_ptr<db::Connection> &&connection, const platform::FormatSettings *formats,
                        Connect connect, Release release, ReadOptions options)
{
    if (isRunning() || !connection)
        return false;
    returned_.reset();
    leaveStuckCall_ = false;
    told_ = {};
    run_ =
        std::make_shared<Run>(*this, std::move(connection), formats, std::move(connect), std::move(release), options);
    Threads::instance().launch(run_);
    return true;
}

void CheckRunner::stop(StuckCall stuck)
{
    if (!run_)
        return;  // none, or one whose end is on its way
    if (stuck == StuckCall::Leave)
        leaveStuckCall_ = true;
    if (!run_->leaveBehindIfWaiting(leaveStuckCall_)) {
        run_->stop();
        return;
    }
    leaveRunBehind();
}

void CheckRunner::leaveRunBehind()
{
    // Nothing the run tells from now on arrives; its end is told at once,
    // from the event loop as every end is.
    run_->queue.release();
    run_->stop();
    RunOutcome outcome = run_->stoppedOutcome();
    outcome.tableCount = told_.tableCount;
    outcome.tablesRead = told_.tablesRead;
    outcome.rows = told_.rows;
    outcome.findings = told_.findings;
    run_.reset();
    endPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            endPending_ = false;
            emit runEnded(outcome);
        },
        Qt::QueuedConnection);
}

void CheckRunner::setFormats(const platform::FormatSettings &formats)
{
    if (run_)
        run_->setFormats(formats);
}

std::unique_ptr<db::Connection> CheckRunner::takeConnection()
{
    return std::move(returned_);
}

void CheckRunner::deliver()
{
    if (!run_)
        return;
    // A receiver that turns the event loop (a modal box) must not get the
    // next events before it has returned, nor the end in the middle of a batch.
    if (delivering_) {
        QTimer::singleShot(kBatchMs, this, &CheckRunner::deliver);
        return;
    }
    std::vector<Event> events = run_->queue.take();
    if (events.empty())
        return;
    QTimer::singleShot(kBatchMs, this, &CheckRunner::deliver);
    delivering_ = true;
    const QPointer<CheckRunner> alive(this);
    const Run *from = run_.get();
    // False once a receiver has destroyed the runner or stopped the run by
    // leaving it behind: the rest of the batch is of no use then.
    auto goOn = [&] { return alive && run_.get() == from; };
    auto done = qScopeGuard([&] {
        if (alive)
            delivering_ = false;
    });
    // The findings between two other events go out as one batch.
    QList<Finding> findings;
    auto flush = [&] {
        if (!findings.isEmpty()) {
            told_.findings += findings.size();
            emit findingsFound(std::exchange(findings, {}));
        }
        return goOn();
    };
    for (Event &event : events) {
        if (event.kind == Event::Kind::Finding) {
            findings << std::move(event.finding);
            continue;
        }
        if (!flush())
            return;
        switch (event.kind) {
        case Event::Kind::Attaching: emit attaching(); break;
        case Event::Kind::RunStarted:
            told_.tableCount = event.count;
            emit runStarted(event.count);
            break;
        case Event::Kind::TableStarted:
            told_.tablesRead = event.number - 1;
            emit tableStarted(event.number, event.count, event.text);
            break;
        case Event::Kind::TableOpened: emit tableOpened(event.text); break;
        case Event::Kind::RowsRead:
            told_.rows = event.rows;
            emit rowsRead(event.rows);
            break;
        case Event::Kind::StopWaiting:
            emit stopWaiting();
            // A stop for the program's end does not wait.
            if (goOn() && leaveStuckCall_ && run_->leaveBehindIfWaiting(true)) {
                leaveRunBehind();
                return;
            }
            break;
        case Event::Kind::RunEnded:
            // The run's thread is done with the job and the connection.
            returned_ = std::move(event.connection);
            run_.reset();
            delivering_ = false;
            emit runEnded(event.outcome);
            return;
        case Event::Kind::Finding: break;
        }
        if (!goOn())
            return;
    }
    flush();
}

}  // namespace check
