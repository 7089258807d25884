#include "check/parallel_tables.h"

#include "db/connection.h"
#include "db/table_catalog.h"
#include "db/transaction.h"
#include "platform/termination_signals.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace check {

namespace {

std::atomic<int> attachesLeftBehind{0};

// Tables a reader may be ahead of the one being told, per attachment.
constexpr int kAheadPerAttachment = 4;
// Rows a table read ahead may hand out before it waits for its turn: what
// a small table has.
constexpr qint64 kRowsAhead = 4096;
// Events a table may have waiting to be told before its reader waits.
constexpr std::size_t kMostWaiting = 65536;

}  // namespace

class ParallelTables::State : public std::enable_shared_from_this<State> {
public:
    State(Plan &&plan, ParallelHost &host, const std::atomic<bool> &stop)
        : plan_(std::move(plan)), host_(host), runStop_(stop), slots_(std::size_t(plan_.tables.size()))
    {
    }

    void begin();
    bool run(const db::TableCatalog *catalog, QSet<QString> large);
    // Ends the readers and waits for them (except for attaches after a
    // stop); once, also when run() never came.
    void finish();
    void stop()
    {
        readersStop_.store(true);
        std::lock_guard lock(mutex_);
        arrived_.notify_all();
        turned_.notify_all();
    }

private:
    // One thing a table told, kept until the run's thread tells it.
    struct Event {
        enum class Kind { Formats, Started, Opened, Finding, Rows };
        explicit Event(Kind kind, QString text = {}, QString other = {})
            : kind(kind), text(std::move(text)), other(std::move(other))
        {
        }
        Kind kind;
        QString text;
        QString other;
        int number = 0;
        int count = 0;
        FindingCondition::Kind condition = FindingCondition::Kind::Always;
        qint64 rows = 0;
        Finding finding;
    };
    struct Slot {
        std::vector<Event> events;
        bool ended = false;
        bool read = false;  // to its end
        qint64 rows = 0;    // handed out, when it ended
        std::exception_ptr error;
    };
    // An attachment of the run's own, which lives as long as its thread
    // (and the thread as long as an attach that the run left behind).
    struct Helper {
        std::unique_ptr<db::Connection> connection;
        std::thread thread;
        bool attaching = true;
        bool abandoned = false;
        bool done = false;
    };
    class Sink;

    // own: the run's attachment, whose errors before the first table are the run's.
    void readOn(db::Connection &connection, db::DbTransaction &transaction, bool own);
    // Until the catalog is there (run()); false when the reading ended first.
    bool waitForCatalog();
    void helperMain(const std::shared_ptr<Helper> &helper);
    bool stopping() const { return readersStop_.load(std::memory_order_relaxed); }
    void endReaders(std::unique_lock<std::mutex> &lock);
    void applyWalked();

    Plan plan_;
    ParallelHost &host_;
    const std::atomic<bool> &runStop_;
    // The readers' own stop: the run's, or the end of the reading.
    std::atomic<bool> readersStop_{false};

    std::mutex mutex_;
    // The run's thread waits on arrived_ for what the readers tell (and for
    // their end); the readers wait on turned_ for the telling to move on. A
    // reader wakes the run's thread only while it waits: a finding is told
    // at the cost of a lock.
    std::condition_variable arrived_;
    std::condition_variable turned_;
    bool runWaiting_ = false;
    std::vector<Slot> slots_;
    int next_ = 0;  // the next table to hand out
    int told_ = 0;  // tables told whole; the one of this index is being told
    int failedAt_ = INT_MAX;
    // Rows walked beyond those handed out, by table index, as the readers
    // count them; taken as their tables are told.
    std::vector<std::pair<int, qint64>> walked_;
    std::vector<std::pair<int, qint64>> walkedLater_;
    // Given by run(); the readers take tables once it is there.
    bool ready_ = false;
    const db::TableCatalog *catalog_ = nullptr;
    QSet<QString> large_;
    bool finished_ = false;
    std::thread ownReader_;
    bool ownReaderDone_ = true;
    // What ended the run's own attachment before it read a table.
    std::exception_ptr ownError_;
    std::list<std::shared_ptr<Helper>> helpers_;
};

// What a reader tells of the table it reads, into that table's slot: kept
// here and handed over a batch at a time (at the latest every kBatchMs while
// findings come, with the rows read every so many rows, and at the table's
// end), so that the run's thread wakes once a batch, not once a finding.
class ParallelTables::State::Sink final : public TableSink {
public:
    explicit Sink(State &state) : state_(state) { sinceHanded_.start(); }
    void reading(int index) { index_ = index; }

    void formatsTaken(const QString &dateFormat, const QString &timeFormat, FindingCondition::Kind kind) override
    {
        Event event(Event::Kind::Formats, dateFormat, timeFormat);
        event.condition = kind;
        batch_.push_back(std::move(event));
    }
    void tableStarted(int number, int tableCount, const QString &tableName) override
    {
        Event event(Event::Kind::Started, tableName);
        event.number = number;
        event.count = tableCount;
        batch_.push_back(std::move(event));
    }
    void tableOpened(const QString &statement) override
    {
        batch_.push_back(Event(Event::Kind::Opened, statement));
        handOver();
    }
    void findingFound(const Finding &finding) override
    {
        Event event(Event::Kind::Finding);
        event.finding = finding;
        batch_.push_back(std::move(event));
        if (batch_.size() >= kBatchEvents || sinceHanded_.elapsed() >= kBatchMs)
            handOver();
    }
    void rowsFetched(qint64 tableRows) override
    {
        Event event(Event::Kind::Rows);
        event.rows = tableRows;
        batch_.push_back(std::move(event));
        handOver();
    }
    void recordsWalked(int number, qint64 beyondFetched) override
    {
        {
            std::lock_guard lock(state_.mutex_);
            state_.walked_.emplace_back(number - 1, beyondFetched);
        }
        state_.arrived_.notify_one();
    }
    // A table read ahead that hands out many rows waits until it is told.
    void mayFetchOn(qint64 tableRows) override
    {
        if (tableRows < kRowsAhead)
            return;
        std::unique_lock lock(state_.mutex_);
        state_.turned_.wait(lock, [&] { return state_.stopping() || state_.told_ == index_; });
    }

    // Into the slot, and the run's thread woken if it waits. Read no faster
    // than it is told: the reader waits while much is waiting.
    void handOver()
    {
        sinceHanded_.start();
        if (batch_.empty())
            return;
        std::unique_lock lock(state_.mutex_);
        std::vector<Event> &events = state_.slots_[std::size_t(index_)].events;
        if (events.empty())
            events.swap(batch_);
        else
            std::move(batch_.begin(), batch_.end(), std::back_inserter(events));
        batch_.clear();
        if (state_.runWaiting_)
            state_.arrived_.notify_one();
        if (events.size() >= kMostWaiting)
            state_.turned_.wait(lock, [&] { return state_.stopping() || events.size() < kMostWaiting / 2; });
    }

private:
    static constexpr std::size_t kBatchEvents = 256;
    static constexpr qint64 kBatchMs = 20;

    State &state_;
    int index_ = 0;
    std::vector<Event> batch_;
    QElapsedTimer sinceHanded_;
};

// On a reader's thread: tables in the order they are handed out, each read
// to its end, until none is left or the reading ends.
void ParallelTables::State::readOn(db::Connection &connection, db::DbTransaction &transaction, bool own)
{
    TableReader reader(connection, transaction, plan_.options, catalog_, readersStop_);
    Sink sink(*this);
    int generation = -1;
    const int tableCount = int(plan_.tables.size());
    const int ahead = kAheadPerAttachment * plan_.attachments;
    try {
        // An attachment made for the run has read no table yet.
        if (own)
            reader.countFromNow();
        else
            reader.countFromNothing();
    } catch (...) {
        // Another attachment then reads nothing; the others read on.
        if (own) {
            std::lock_guard lock(mutex_);
            ownError_ = std::current_exception();
            arrived_.notify_one();
        }
        return;
    }
    for (;;) {
        int index;
        {
            std::unique_lock lock(mutex_);
            turned_.wait(lock, [&] { return stopping() || next_ >= tableCount || next_ < told_ + ahead; });
            if (stopping() || next_ >= tableCount || next_ >= failedAt_)
                break;
            index = next_++;
            // A large table is read alone, in its turn.
            if (large_.contains(plan_.tables[index]))
                turned_.wait(lock, [&] { return stopping() || told_ == index; });
        }
        sink.reading(index);
        bool read = false;
        std::exception_ptr error;
        try {
            if (std::optional<platform::FormatSettings> formats = host_.newerFormats(generation))
                reader.useFormats(*formats);
            read = reader.read(index + 1, tableCount, plan_.tables[index], sink);
        } catch (...) {
            error = std::current_exception();
        }
        sink.handOver();
        {
            std::lock_guard lock(mutex_);
            Slot &slot = slots_[std::size_t(index)];
            slot.ended = true;
            slot.read = read;
            slot.rows = reader.tableRows();
            slot.error = error;
            if (error)
                failedAt_ = std::min(failedAt_, index);
        }
        arrived_.notify_one();
        if (error || !read)
            break;
        try {
            reader.tableDone(index + 1, plan_.tables[index], sink);
        } catch (...) {
            break;  // the rows handed out count; the attachment is of no further use
        }
    }
    try {
        reader.settle(sink);
    } catch (...) {
        // The rows walked of the tables not yet counted stay those handed out.
    }
}

void ParallelTables::State::helperMain(const std::shared_ptr<Helper> &helper)
{
    bool attached = false;
    try {
        // The client puts its own signal handlers in place as it attaches.
        auto keepSignals = qScopeGuard([] { platform::reassertTerminationSignals(); });
        helper->connection->setConnected(true);
        attached = true;
    } catch (...) {
        // A server that counts its connections may refuse one more: the run
        // reads on the attachments it has.
    }
    {
        std::lock_guard lock(mutex_);
        helper->attaching = false;
        if (helper->abandoned) {
            // The run has ended without waiting for this attach: nothing of
            // it is to be touched any more.
            helper->connection.reset();
            --attachesLeftBehind;
            return;
        }
        if (!attached) {
            helper->done = true;
            arrived_.notify_one();
            return;
        }
    }
    db::Connection &connection = *helper->connection;
    host_.useAttachment(connection, true);
    {
        db::DbTransaction transaction(connection, db::readOnlyParameters());
        try {
            transaction.start();
            if (waitForCatalog()) {
                if (catalog_)
                    connection.adoptCatalog(*catalog_);
                readOn(connection, transaction, false);
            }
        } catch (...) {
            // No transaction: this attachment reads nothing.
        }
    }
    // Given back while a stop can still cut it.
    connection.setConnected(false);
    host_.useAttachment(connection, false);
    {
        std::lock_guard lock(mutex_);
        helper->done = true;
    }
    arrived_.notify_one();
}

bool ParallelTables::State::waitForCatalog()
{
    std::unique_lock lock(mutex_);
    turned_.wait(lock, [&] { return ready_ || stopping(); });
    return ready_ && !stopping();
}

// Under the lock: the readers stop taking tables and end, and are joined.
void ParallelTables::State::endReaders(std::unique_lock<std::mutex> &lock)
{
    readersStop_.store(true);
    turned_.notify_all();
    // An attach cannot be cancelled: after a stop, one still under way is
    // left to end by itself, so that the stop does not wait on the server.
    arrived_.wait(lock, [&] {
        if (runStop_.load())
            for (const std::shared_ptr<Helper> &helper : helpers_)
                if (helper->attaching && !helper->abandoned) {
                    helper->abandoned = true;
                    ++attachesLeftBehind;
                    helper->thread.detach();
                }
        return ownReaderDone_ && std::all_of(helpers_.begin(), helpers_.end(),
                                             [](const auto &helper) { return helper->abandoned || helper->done; });
    });
    lock.unlock();
    if (ownReader_.joinable())
        ownReader_.join();
    for (const std::shared_ptr<Helper> &helper : helpers_)
        if (helper->thread.joinable())
            helper->thread.join();
    lock.lock();
}

// Under the lock: rows walked of tables told whole count now; others once they are.
void ParallelTables::State::applyWalked()
{
    std::vector<std::pair<int, qint64>> arrived = std::exchange(walked_, {});
    arrived.insert(arrived.end(), walkedLater_.begin(), walkedLater_.end());
    walkedLater_.clear();
    for (const auto &[index, rows] : arrived) {
        if (index < told_)
            host_.tally().recordsWalked(index + 1, rows);
        else
            walkedLater_.emplace_back(index, rows);
    }
}

void ParallelTables::State::begin()
{
    const std::shared_ptr<State> self = shared_from_this();
    for (int i = 1; i < plan_.attachments; ++i) {
        auto helper = std::make_shared<Helper>();
        helper->connection = std::make_unique<db::Connection>(plan_.connection.componentPath());
        helper->connection->databaseName = plan_.connection.databaseName;
        helper->connection->parameters = plan_.connection.parameters;
        helper->connection->libraryName = plan_.connection.libraryName;
        helper->connection->settingsEncoding = plan_.connection.settingsEncoding;
        helpers_.push_back(helper);
        helper->thread = std::thread([self, helper] { self->helperMain(helper); });
    }
}

bool ParallelTables::State::run(const db::TableCatalog *catalog, QSet<QString> large)
{
    {
        std::lock_guard lock(mutex_);
        catalog_ = catalog;
        large_ = std::move(large);
        ready_ = true;
        ownReaderDone_ = false;
    }
    turned_.notify_all();
    ownReader_ = std::thread([this] {
        readOn(plan_.connection, plan_.transaction, true);
        std::lock_guard lock(mutex_);
        ownReaderDone_ = true;
        arrived_.notify_one();
    });

    const int tableCount = int(plan_.tables.size());
    std::exception_ptr error;
    bool stopped = false;
    std::unique_lock lock(mutex_);
    while (told_ < tableCount) {
        Slot &slot = slots_[std::size_t(told_)];
        runWaiting_ = true;
        arrived_.wait(lock, [&] {
            return runStop_.load() || !slot.events.empty() || slot.ended || !walked_.empty() || ownError_;
        });
        runWaiting_ = false;
        if (runStop_.load()) {
            stopped = true;
            break;
        }
        if (ownError_) {
            error = ownError_;
            break;
        }
        applyWalked();
        std::vector<Event> events = std::exchange(slot.events, {});
        const bool ended = slot.ended;
        if (events.size() >= kMostWaiting)
            turned_.notify_all();
        lock.unlock();
        TableSink &tally = host_.tally();
        for (Event &event : events) {
            switch (event.kind) {
            case Event::Kind::Formats: tally.formatsTaken(event.text, event.other, event.condition); break;
            case Event::Kind::Started: tally.tableStarted(event.number, event.count, event.text); break;
            case Event::Kind::Opened: tally.tableOpened(event.text); break;
            case Event::Kind::Finding: tally.findingFound(event.finding); break;
            case Event::Kind::Rows: tally.rowsFetched(event.rows); break;
            }
            // Whoever heard of it may have stopped the run.
            if (runStop_.load())
                break;
        }
        lock.lock();
        if (runStop_.load()) {
            stopped = true;
            break;
        }
        if (!ended || !slot.events.empty())
            continue;
        if (slot.error) {
            error = slot.error;
            break;
        }
        if (!slot.read) {
            stopped = true;
            break;
        }
        host_.tableRead();
        ++told_;
        turned_.notify_all();
    }
    finished_ = true;
    endReaders(lock);
    // The rows of the table whose telling a stop or an error ended, as far as it was read.
    if (told_ < tableCount && slots_[std::size_t(told_)].ended)
        host_.tableRows(slots_[std::size_t(told_)].rows);
    applyWalked();
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    return !stopped;
}

ParallelTables::ParallelTables(Plan plan, ParallelHost &host, const std::atomic<bool> &stop)
    : state_(std::make_shared<State>(std::move(plan), host, stop))
{
}

ParallelTables::~ParallelTables()
{
    state_->finish();
}

void ParallelTables::State::finish()
{
    std::unique_lock lock(mutex_);
    if (finished_)
        return;
    finished_ = true;
    endReaders(lock);
}

void ParallelTables::begin()
{
    state_->begin();
}

bool ParallelTables::run(const db::TableCatalog *catalog, QSet<QString> large)
{
    return state_->run(catalog, std::move(large));
}

void ParallelTables::stop()
{
    state_->stop();
}

int ParallelTables::helperAttachesLeftBehind()
{
    return attachesLeftBehind.load();
}

}  // namespace check
