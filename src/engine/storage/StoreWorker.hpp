// The store's worker: one thread with a connection of its own to the store file, so that
// building a save's text and waiting for the disk, or for another program that holds the file,
// never holds up a frame. Jobs run in the order they were queued. The changes of the writes
// waiting at one moment go into one transaction, so a crash still leaves all of them or none;
// after each commit the write-ahead log is folded back into the file and cut to nothing, so a
// nearly full disk needs room for one save, not for the log's few megabytes.
//
// A store that another program holds is tried again every kRetrySeconds, the writes queued
// meanwhile folded in; that it waits is reported once per spell. A read never waits behind
// those writes (the store answers the keys they change itself): a read queued while a write is
// being tried cuts the try short and is answered first. Any other failure ends the
// writes it carried, reported. Nothing here logs: the log belongs to the main thread, so what a
// job would log and every outcome come back to it through TakeOutcomes().
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "engine/core/Log.hpp"

namespace engine {

// One key's new value; no value deletes the key.
struct StoreChange {
    std::string key;
    std::optional<std::string> value;
};

// Commits every change in one transaction on `db` (SQLITE_OK, or the failing code with the
// cause; nothing is left half done).
int CommitChanges(sqlite3* db, const std::vector<StoreChange>& changes, std::string& cause);

// The browser build runs on one thread and writes as it goes.
#ifndef __EMSCRIPTEN__

class StoreWorker {
  public:
    using Build = std::function<std::vector<StoreChange>()>;
    using ReadUse = std::function<void(std::optional<std::string>)>;
    using ReadDone = std::function<void()>;

    static constexpr std::chrono::milliseconds kBusyTimeout{500};
    static constexpr std::chrono::seconds kRetrySeconds{2};
    // How long a quit keeps trying a store that another program holds.
    static constexpr std::chrono::seconds kFlushPatience{4};

    struct Outcome {
        // The job's number; 0 for the notice that writes wait for a held store.
        uint64_t job = 0;
        bool ok = true;
        std::string cause;
        std::vector<LogEntry> log;
    };

    // Null (with the cause) when the file cannot be opened for writing.
    static std::unique_ptr<StoreWorker> Start(const std::filesystem::path& file,
                                              std::string& cause);
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // A write whose changes `build` makes on the worker; returns the job's number.
    uint64_t QueueWrite(Build build);
    // Reads `key` (which no queued write changes) and hands the value to `use` there; `done`
    // runs once the read's outcome is among TakeOutcomes().
    uint64_t QueueRead(std::string key, ReadUse use, ReadDone done = {});
    // Finished jobs since the last call, in the order they finished.
    std::vector<Outcome> TakeOutcomes();
    // Returns once every job queued so far has finished; a held store is tried for up to
    // kFlushPatience before its writes are given up.
    void Flush();

  private:
    struct Job {
        uint64_t number = 0;
        Build build;
        std::string readKey;
        ReadUse read;
        ReadDone readDone;
    };

    explicit StoreWorker(sqlite3* db);
    // SQLite's busy handler: waits up to kBusyTimeout for another program's lock.
    static int BusyWait(void* self, int tries);
    void Run();
    void Fold(Job& job);
    void ReadNow(Job& job);
    // Commits the folded changes; false while another program holds the store and `deadline`
    // (none: no end) has not passed.
    bool CommitBatch(std::optional<std::chrono::steady_clock::time_point> deadline);
    void Finish(Outcome outcome, const ReadDone& done = {});

    sqlite3* db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Outcome> outcomes_;
    uint64_t lastNumber_ = 0;
    size_t unfinished_ = 0;
    bool stop_ = false;
    int flushing_ = 0;
    std::chrono::steady_clock::time_point flushDeadline_{};
    // Worker thread only: the changes folded so far and the jobs they came from.
    std::vector<StoreChange> batch_;
    std::vector<uint64_t> batchJobs_;
    std::vector<LogEntry> batchLog_;
    bool heldTold_ = false;
    std::atomic<bool> readWaiting_{false};
    std::thread thread_;
};
#endif

}  // namespace engine
