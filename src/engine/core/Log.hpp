// The engine log: two levels, written to standard error, to a log file and to an in-memory
// history that scripted runs and tests read back. The history keeps the latest kHistoryLimit
// entries, so a long session cannot fill the memory with its log. Each file line carries the
// local time; the file is rotated at kMaxFileBytes, keeping kRotatedFiles older ones
// (blockfield.1.log ...), so a game left running for months still holds a bounded log.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    static constexpr size_t kHistoryLimit = 20'000;

    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr size_t kRotatedFiles = 3;

    // Opens (appending) the log file; pass an empty path to stop writing to a file. A file that
    // cannot be written is reported as an error and the log goes on without it.
    static void SetFile(const std::filesystem::path& path);
    static void SetEchoToStderr(bool echo);

    // The latest entries logged since start-up or the last ClearHistory, oldest first.
    static const std::deque<LogEntry>& History();
    // How many entries were ever written to the history (those dropped from it included).
    static size_t Written();
    static void ClearHistory();
    static bool Contains(std::string_view text);
    static size_t Count(std::string_view text);
};

// Holds what this thread logs instead of writing it, until Take(): the log is the main
// thread's, so work done on another thread hands its lines over to be written there.
class LogHold {
  public:
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;
    std::vector<LogEntry> Take();
    // Writes held lines, on the main thread.
    static void Replay(const std::vector<LogEntry>& entries);

  private:
    std::vector<LogEntry> entries_;
    std::vector<LogEntry>* outer_;
};

// Test helper: remembers where the history stood and answers for what was logged since.
class LogCapture {
  public:
    LogCapture();
    std::vector<LogEntry> Entries() const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(std::string_view text) const;
    std::vector<std::string> Lines(std::string_view prefix) const;

  private:
    size_t start_;  // Log::Written() when the capture began
};

}  // namespace engine
