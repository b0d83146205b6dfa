/*
 * Holds an flock on a file in the data directory for the object's lifetime. The constructor never
 * reports failure by throwing it, but through result_ and cause_.
 */
#include "app/DataDirLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/OwnFiles.hpp"

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::filesystem::path file = dataDir / "blockfield.lock";
    fd_ = engine::OpenOwnFile(file, O_CREAT);
    // ELOOP means a symbolic link, which O_NOFOLLOW would refuse again.
    if (fd_ < 0 && errno != ELOOP) {
        // A lock needs no write access: an existing lock file in a read-only folder still works.
        fd_ = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd_ < 0) {
        cause_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    // LOCK_NB returns at once instead of waiting for the other holder.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        result_ = Result::Held;
        return;
    }
    result_ = errno == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unlockable;
    cause_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
}

DataDirLock::~DataDirLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}
