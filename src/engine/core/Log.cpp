/*
 * Sends each entry to standard error, to a bounded history in memory and to a log file if one is
 * open, all through one process-wide state that has no lock of its own. While a hold is active on
 * a thread, its entries go into the hold's list instead and reach the outputs only when replayed.
 * A capture notes the running count of entries and later works out from it which tail of the
 * history is new.
 */
#include "engine/core/Log.hpp"

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/core/RotatingFile.hpp"

namespace engine {
namespace {

struct LogState {
    std::deque<LogEntry> history;
    size_t written = 0;
    // Each engine opens and closes its own file.
    std::unique_ptr<RotatingFile> file;
    bool echo = true;
};

// Null when this thread logs directly; otherwise the list of its innermost live hold.
thread_local std::vector<LogEntry>* gHeld = nullptr;

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    // Held entries skip everything below, so History(), Count() and captures don't see them until
    // Replay.
    if (gHeld) {
        gHeld->push_back({level, std::string(text)});
        return;
    }
    LogState& s = State();
    const char* tag = level == LogLevel::Error ? "[error] " : "[info] ";
    if (s.echo) {
        // A string_view need not end in a null character, so its length is passed along.
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    s.history.push_back({level, std::string(text)});
    // Counts up even when an old entry is dropped or the history is cleared; LogCapture measures
    // from it.
    ++s.written;
    if (s.history.size() > Log::kHistoryLimit) {
        s.history.pop_front();
    }
    std::string error;
    if (s.file &&
        !s.file->Write(
            text, level == LogLevel::Error ? RotatingFile::Level::Error : RotatingFile::Level::Info,
            error)) {
        // The path is copied before reset() destroys the file. The reset must come before Error(),
        // which re-enters this function: with no file left, the nested call cannot fail here
        // again.
        std::filesystem::path path = s.file->file();
        s.file.reset();
        Error("cannot write the log file " + path.string() + ": " + error);
    }
}

// Holds nest: the previous list is remembered and put back by the destructor, so they must end in
// reverse order, on the thread that made them.
LogHold::LogHold() : outer_(gHeld) {
    gHeld = &entries_;
}

LogHold::~LogHold() {
    gHeld = outer_;
}

std::vector<LogEntry> LogHold::Take() {
    return std::exchange(entries_, {});
}

void LogHold::Replay(const std::vector<LogEntry>& entries) {
    for (const LogEntry& e : entries) {
        Log::Write(e.level, e.text);
    }
}

void Log::SetFile(const std::filesystem::path& path) {
    LogState& s = State();
    // The old file is closed first, so an empty path ends file logging, and a failed Open leaves
    // none.
    s.file.reset();
    if (path.empty()) {
        return;
    }
    // Same tags as the standard error lines, after the time.
    auto file = std::make_unique<RotatingFile>(path, kMaxFileBytes, kRotatedFiles,
                                               "%Y-%m-%d %H:%M:%S.%e [%l] %v");
    std::string error;
    if (!file->Open(error)) {
        Error("cannot write the log file " + path.string() + ": " + error);
        return;
    }
    s.file = std::move(file);
}

void Log::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

const std::deque<LogEntry>& Log::History() {
    return State().history;
}
size_t Log::Written() {
    return State().written;
}
void Log::ClearHistory() {
    State().history.clear();
}

bool Log::Contains(std::string_view text) {
    return Count(text) > 0;
}

size_t Log::Count(std::string_view text) {
    size_t n = 0;
    for (const LogEntry& e : State().history) {
        if (e.text.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

LogCapture::LogCapture() : start_(Log::Written()) {}

std::vector<LogEntry> LogCapture::Entries() const {
    const auto& h = Log::History();
    // The history ends at entry Written(); what the capture saw begins at start_, unless the
    // history has already dropped it (or was cleared).
    size_t since = Log::Written() - start_;
    // With 5 entries kept, a start of 10 and 12 written, since is 2 and the copy begins at index
    // 3. If since reaches the history's size, the whole history is returned.
    size_t from = since < h.size() ? h.size() - since : 0;
    return {h.begin() + static_cast<std::ptrdiff_t>(from), h.end()};
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const LogEntry& e : Entries()) {
        if (e.level == level && e.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t LogCapture::Count(std::string_view text) const {
    size_t n = 0;
    for (const LogEntry& e : Entries()) {
        if (e.text.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

std::vector<std::string> LogCapture::Lines(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const LogEntry& e : Entries()) {
        if (e.text.starts_with(prefix)) {
            out.push_back(e.text);
        }
    }
    return out;
}

}  // namespace engine
