#include "engine/core/Log.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace engine {
namespace {

struct LogState {
    std::deque<LogEntry> history;
    size_t written = 0;
    // Not registered with spdlog: each engine opens and closes its own file.
    std::unique_ptr<spdlog::logger> file;
    bool echo = true;
};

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
    if (gHeld) {
        gHeld->push_back({level, std::string(text)});
        return;
    }
    LogState& s = State();
    const char* tag = level == LogLevel::Error ? "[error] " : "[info] ";
    if (s.echo) {
        std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        s.file->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::info,
                    spdlog::string_view_t(text.data(), text.size()));
    }
    s.history.push_back({level, std::string(text)});
    ++s.written;
    if (s.history.size() > Log::kHistoryLimit) {
        s.history.pop_front();
    }
}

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
    s.file.reset();
    if (path.empty()) {
        return;
    }
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            path.string(), kMaxFileBytes, kRotatedFiles);
        s.file = std::make_unique<spdlog::logger>("blockfield", std::move(sink));
    } catch (const spdlog::spdlog_ex& e) {
        Error("cannot write the log file " + path.string() + ": " + e.what());
        return;
    }
    // Same tags as the standard error lines, after the time.
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->set_level(spdlog::level::info);
    // Every line reaches the disk at once: a crash keeps what led to it.
    s.file->flush_on(spdlog::level::info);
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
