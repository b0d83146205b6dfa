/*
 * Reads a script into memory through a non-blocking descriptor, with poll doing the waiting.
 * ReadScriptFile owns the descriptor and closes it, so ReadAll may return from any point in its
 * loop. After a failed read the text can still hold the part that arrived.
 */
#include "engine/script/ScriptFile.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace engine {
namespace {

// Reads to the end; a pipe is waited for, but never longer than kScriptWaitSeconds at a time.
bool ReadAll(int fd, const std::filesystem::path& file, std::string& text, std::string& error) {
    const std::string what = "cannot read the script " + file.string();
    char chunk[1 << 14];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The wait, 5 * 1000 ms, starts afresh each round, so a slow writer is fine while bytes
        // keep coming. Reading without polling would return 0 on a named pipe with no writer and
        // pass for an empty script.
        int polled = ::poll(&ready, 1, kScriptWaitSeconds * 1000);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 0) {
            error = what + ": nothing arrived in " + std::to_string(kScriptWaitSeconds) +
                    " s (a pipe that no program writes to?)";
            return false;
        }
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            error = what + ": " + std::strerror(errno);
            return false;
        }
        text.append(chunk, static_cast<size_t>(n));
        // Checked after appending: exactly 1048576 bytes pass, and the text never outgrows that by
        // more than one 16384-byte chunk.
        if (text.size() > kMaxScriptBytes) {
            error = what + ": it is larger than " + std::to_string(kMaxScriptBytes / 1024) + " KiB";
            return false;
        }
    }
}

}  // namespace

bool ReadScriptFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    // Opening a named pipe waits for a writer unless it is opened without blocking.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the script " + file.string();
        return false;
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so it has to be recognised here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = "cannot read the script " + file.string() + ": it is a folder";
        return false;
    }
    text.clear();
    bool ok = ReadAll(fd, file, text, error);
    ::close(fd);
    if (!ok) {
        return false;
    }
    // Looked for once the whole text is in, since a pipe may deliver these three bytes in separate
    // reads.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());
    }
    return true;
}

}  // namespace engine
