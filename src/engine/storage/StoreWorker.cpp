/*
 * Runs queued reads and writes against the preference store on one thread, with its own SQLite
 * connection. Run swaps out the whole queue, answers reads at once and folds writes into batch_,
 * which CommitBatch then commits as one transaction; a batch that a held store refuses stays for
 * the next round. mutex_ guards the queue, the outcomes and the counters and is let go while jobs
 * run, so queueing does not wait for the disk. Finish files each result and lowers unfinished_,
 * the count Flush waits on.
 */
#include "engine/storage/StoreWorker.hpp"

#include <utility>

#include "engine/storage/SqliteStatement.hpp"

namespace engine {
namespace {

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value;";

}  // namespace

int CommitChanges(sqlite3* db, const std::vector<StoreChange>& changes, std::string& cause) {
    // IMMEDIATE takes the write lock up front, so a store held by another program is refused here,
    // before any change is made.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < changes.size(); ++i) {
        const StoreChange& c = changes[i];
        SqliteStatement st(db, c.value ? kUpsert : "DELETE FROM prefs WHERE key = ?1;");
        st.Bind(1, c.key);
        if (c.value) {
            st.Bind(2, *c.value);
        }
        if (st.Step() != SQLITE_DONE) {
            rc = SQLITE_ERROR;
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        return rc;
    }
    // Read before the ROLLBACK below, which would replace the connection's code and message.
    rc = sqlite3_extended_errcode(db);
    cause = SqliteCause(db);
    // Autocommit is on when BEGIN itself failed, or when SQLite already rolled back after an error
    // such as a full disk; a ROLLBACK would then have no transaction to end.
    if (!sqlite3_get_autocommit(db)) {
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    // SQLITE_OK means committed to the caller, so a failure must not return it.
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

#ifndef __EMSCRIPTEN__
namespace {

using Clock = std::chrono::steady_clock;

// Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool Held(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

}  // namespace

std::unique_ptr<StoreWorker> StoreWorker::Start(const std::filesystem::path& file,
                                                std::string& cause) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        cause = SqliteCause(db);
        // SQLite usually hands out a connection even when opening fails; it holds the error text
        // and still has to be closed.
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<StoreWorker>(new StoreWorker(db));
}

StoreWorker::StoreWorker(sqlite3* db) : db_(db), thread_([this] { Run(); }) {
    sqlite3_busy_handler(db_, &StoreWorker::BusyWait, this);
}

// `tries` counts the earlier calls for the same lock, so at 5 ms a step the wait ends at try 100,
// after 500 ms. Returning 0 makes the blocked statement fail as busy.
int StoreWorker::BusyWait(void* self, int tries) {
    constexpr std::chrono::milliseconds kStep{5};
    // A read someone waits for is not kept behind a write the store does not take yet: the
    // attempt ends and the read is answered first.
    if (static_cast<StoreWorker*>(self)->readWaiting_ || tries * kStep >= kBusyTimeout) {
        return 0;
    }
    std::this_thread::sleep_for(kStep);
    return 1;
}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        flushDeadline_ = Clock::now() + kFlushPatience;
    }
    wake_.notify_all();
    // The thread uses db_ until Run returns, and Run returns only once the queue and the batch are
    // empty, so the join comes before the close.
    thread_.join();
    sqlite3_close(db_);
}

uint64_t StoreWorker::QueueWrite(Build build) {
    std::lock_guard lock(mutex_);
    queue_.push_back({++lastNumber_, std::move(build), {}, {}, {}});
    ++unfinished_;
    wake_.notify_all();
    return lastNumber_;
}

uint64_t StoreWorker::QueueRead(std::string key, ReadUse use, ReadDone done) {
    std::lock_guard lock(mutex_);
    queue_.push_back({++lastNumber_, {}, std::move(key), std::move(use), std::move(done)});
    readWaiting_ = true;
    ++unfinished_;
    wake_.notify_all();
    return lastNumber_;
}

std::vector<StoreWorker::Outcome> StoreWorker::TakeOutcomes() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

// While flushing_ is above zero, Run skips its retry pause and gives CommitBatch a deadline. It is
// a count, not a flag, so overlapping calls do not end each other's hurry.
void StoreWorker::Flush() {
    std::unique_lock lock(mutex_);
    ++flushing_;
    flushDeadline_ = Clock::now() + kFlushPatience;
    wake_.notify_all();
    idle_.wait(lock, [this] { return unfinished_ == 0; });
    --flushing_;
}

void StoreWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (batchJobs_.empty()) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        } else {
            // Writes wait for a held store: again after a while, at once when a quit waits.
            wake_.wait_for(lock, kRetrySeconds,
                           [this] { return stop_ || flushing_ > 0 || !queue_.empty(); });
        }
        if (stop_ && queue_.empty() && batchJobs_.empty()) {
            return;
        }
        std::deque<Job> jobs = std::exchange(queue_, {});
        // Cleared under the same lock as the swap: the reads queued so far are in `jobs`, and a
        // later one sets it again and cuts the commit short.
        readWaiting_ = false;
        std::optional<Clock::time_point> deadline;
        if (stop_ || flushing_ > 0) {
            deadline = flushDeadline_;
        }
        lock.unlock();
        for (Job& job : jobs) {
            if (job.read) {
                ReadNow(job);
            } else {
                Fold(job);
            }
        }
        CommitBatch(deadline);
        lock.lock();
    }
}

void StoreWorker::Fold(Job& job) {
    std::vector<StoreChange> changes;
    {
        LogHold hold;
        changes = job.build();
        for (LogEntry& e : hold.Take()) {
            batchLog_.push_back(std::move(e));
        }
    }
    for (StoreChange& c : changes) {
        bool replaced = false;
        // The newest value wins in place: a=1 followed by a=2 leaves the single change a=2.
        for (StoreChange& folded : batch_) {
            if (folded.key == c.key) {
                folded.value = std::move(c.value);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            batch_.push_back(std::move(c));
        }
    }
    batchJobs_.push_back(job.number);
}

void StoreWorker::ReadNow(Job& job) {
    Outcome outcome{job.number, true, {}, {}};
    std::optional<std::string> value;
    {
        SqliteStatement st(db_, "SELECT value FROM prefs WHERE key = ?1;");
        st.Bind(1, job.readKey);
        int rc = st.Step();
        if (rc == SQLITE_ROW) {
            value = st.Text(0);
        } else if (rc != SQLITE_DONE) {
            // A missing key is no failure: it keeps `ok` true and passes no value. A failed read
            // passes no value either, so only the outcome tells them apart.
            outcome.ok = false;
            outcome.cause = job.readKey + ": " + SqliteCause(db_);
        }
    }
    {
        LogHold hold;
        job.read(std::move(value));
        outcome.log = hold.Take();
    }
    Finish(std::move(outcome), job.readDone);
}

bool StoreWorker::CommitBatch(std::optional<Clock::time_point> deadline) {
    if (batchJobs_.empty()) {
        return true;
    }
    std::string cause;
    int rc = CommitChanges(db_, batch_, cause);
    if (Held(rc)) {
        if (readWaiting_) {
            // Cut short for a read: tried again once it is answered.
            return false;
        }
        if (!heldTold_) {
            heldTold_ = true;
            Finish({0, false, cause, {}});
        }
        // Without a deadline a held batch is kept for as long as it takes; past the deadline it is
        // given up below like any other failure.
        if (!deadline || Clock::now() < *deadline) {
            return false;
        }
    } else if (rc == SQLITE_OK) {
        heldTold_ = false;
        // The log is folded in and emptied, so it never needs more room than one save.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    std::vector<LogEntry> log = std::exchange(batchLog_, {});
    std::vector<uint64_t> jobs = std::exchange(batchJobs_, {});
    batch_.clear();
    for (size_t i = 0; i < jobs.size(); ++i) {
        // One transaction means one result for all its jobs. The shared log goes with the first
        // job, so its entries come back once.
        Finish({jobs[i], rc == SQLITE_OK, rc == SQLITE_OK ? "" : cause,
                i == 0 ? std::move(log) : std::vector<LogEntry>{}});
    }
    return true;
}

void StoreWorker::Finish(Outcome outcome, const ReadDone& done) {
    std::lock_guard lock(mutex_);
    if (outcome.job != 0) {
        --unfinished_;
    }
    outcomes_.push_back(std::move(outcome));
    // Under the lock: whoever sees `done`'s mark finds the outcome already there.
    if (done) {
        // mutex_ is held and not recursive, so `done` must not call back into the worker.
        done();
    }
    idle_.notify_all();
}

#endif

}  // namespace engine
