// One game per data directory: two instances on the same folder would each save over the
// other's progress. The lock is an advisory lock on "blockfield.lock" in the folder, held for
// the life of this object and dropped by the system when the process ends in any way, so a
// crash never leaves a stale lock behind.
#pragma once

#include <filesystem>
#include <string>

class DataDirLock {
  public:
    enum class Result { Held, HeldElsewhere, Unlockable };

    explicit DataDirLock(const std::filesystem::path& dataDir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Unlockable: the folder cannot hold a lock file (it cannot be written either, so nothing
    // can be overwritten); the game still runs.
    Result result() const { return result_; }
    const std::string& cause() const { return cause_; }

  private:
    int fd_ = -1;
    Result result_ = Result::Unlockable;
    std::string cause_;
};
