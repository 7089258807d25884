#include "check/check_runner.h"

#include "check/check_job.h"
#include "check/check_listener.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

namespace check {

// One thing the run told, kept until the runner's thread takes it.
struct CheckRunner::Event {
    enum class Kind { RunStarted, TableStarted, TableOpened, RowsRead, Finding, Line, RunEnded };
    explicit Event(Kind kind) : kind(kind) {}
    Kind kind;
    int number = 0;
    int count = 0;
    qint64 rows = 0;
    QString text;
    report::Finding finding;
    RunOutcome outcome;
};

// The events of the worker, handed to the runner's thread in batches: the
// worker appends and, when no delivery is due, posts one; a delivery takes
// everything that came meanwhile and, while events keep coming, the next
// follows a few milliseconds later instead of at the next event. Waking the
// receiving thread for every finding would cost more than the findings.
class CheckRunner::Queue : public CheckListener {
public:
    explicit Queue(CheckRunner &runner) : runner_(runner) {}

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
    void findingFound(const report::Finding &finding) override
    {
        Event event(Event::Kind::Finding);
        event.finding = finding;
        push(std::move(event));
    }
    void logLine(const QString &line) override
    {
        Event event(Event::Kind::Line);
        event.text = line;
        push(std::move(event));
    }
    // The end is pushed by the worker once the job has returned (ended()),
    // so that whoever receives it may destroy the job.
    void runEnded(const RunOutcome &) override {}
    void ended(const RunOutcome &outcome)
    {
        Event event(Event::Kind::RunEnded);
        event.outcome = outcome;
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

private:
    void push(Event &&event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(&runner_, &CheckRunner::deliver, Qt::QueuedConnection);
        }
    }

    CheckRunner &runner_;
    std::mutex mutex_;
    std::vector<Event> events_;
    bool posted_ = false;
};

// Lives on the worker thread; the jobs run there as its queued calls.
class CheckRunner::Worker : public QObject {};

CheckRunner::CheckRunner(QObject *parent) : QObject(parent), queue_(std::make_unique<Queue>(*this))
{
    qRegisterMetaType<check::RunOutcome>();
    qRegisterMetaType<report::Finding>();
    thread_.setObjectName(QStringLiteral("check"));
    askAgain_.setInterval(kAskAgainMs);
    connect(&askAgain_, &QTimer::timeout, this, &CheckRunner::askAgain);
    worker_ = new Worker;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

CheckRunner::~CheckRunner()
{
    // The thread ends once the job it runs has returned.
    thread_.quit();
    if (running_ && job_) {
        QElapsedTimer waited;
        waited.start();
        do {
            job_->requestStop();
        } while (!thread_.wait(kAskAgainMs) && waited.elapsed() < kAbortAfterMs);
        if (!thread_.isFinished())
            job_->abortConnection();
    }
    thread_.wait();
}

bool CheckRunner::start(db::Connection &connection, const platform::FormatSettings &formats,
                        std::function<void()> connect)
{
    if (running_)
        return false;
    running_ = true;
    stopping_ = false;
    job_ = std::make_unique<CheckJob>(connection, formats, *queue_);
    job_->setConnect(std::move(connect));
    CheckJob *job = job_.get();
    Queue *queue = queue_.get();
    QMetaObject::invokeMethod(
        worker_,
        [job, queue] {
            job->run();
            queue->ended(job->outcome());
        },
        Qt::QueuedConnection);
    return true;
}

void CheckRunner::stop()
{
    if (!running_ || stopping_)
        return;
    stopping_ = true;
    job_->requestStop();
    // Asked again until the run has ended, since a cancel that comes between
    // two client calls is lost; a server that does not answer gets its
    // attachment cut.
    stopClock_.start();
    askAgain_.start();
}

void CheckRunner::askAgain()
{
    if (!running_ || !stopping_) {
        askAgain_.stop();
        return;
    }
    if (stopClock_.elapsed() < kAbortAfterMs) {
        job_->requestStop();
        return;
    }
    job_->abortConnection();
    askAgain_.stop();
}

void CheckRunner::setFormats(const platform::FormatSettings &formats)
{
    if (job_ && running_)
        job_->setFormats(formats);
}

void CheckRunner::deliver()
{
    std::vector<Event> events = queue_->take();
    if (events.empty())
        return;
    QTimer::singleShot(kBatchMs, this, &CheckRunner::deliver);
    // Lines and findings between two other events go out as one batch each:
    // the findings of the batch, then the lines (those of the findings and
    // the closing ones). Each kind keeps its order.
    QStringList lines;
    QList<report::Finding> findings;
    auto flush = [&] {
        if (!findings.isEmpty())
            emit findingsFound(std::exchange(findings, {}));
        if (!lines.isEmpty())
            emit linesAppended(std::exchange(lines, {}));
    };
    for (Event &event : events) {
        if (event.kind == Event::Kind::Line) {
            lines << std::move(event.text);
            continue;
        }
        if (event.kind == Event::Kind::Finding) {
            findings << std::move(event.finding);
            continue;
        }
        flush();
        switch (event.kind) {
        case Event::Kind::RunStarted: emit runStarted(event.count); break;
        case Event::Kind::TableStarted: emit tableStarted(event.number, event.count, event.text); break;
        case Event::Kind::TableOpened: emit tableOpened(event.text); break;
        case Event::Kind::RowsRead: emit rowsRead(event.rows); break;
        case Event::Kind::RunEnded:
            // The job has returned: the worker is done with it and with the connection.
            running_ = false;
            askAgain_.stop();
            job_.reset();
            emit runEnded(event.outcome);
            break;
        case Event::Kind::Finding:
        case Event::Kind::Line: break;
        }
    }
    flush();
}

}  // namespace check
