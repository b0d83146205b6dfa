#include "engine/core/RotatingFile.hpp"

#include <fcntl.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/OwnFiles.hpp"

namespace engine {
namespace {

// spdlog opens its files with fopen, which follows links. Before it does, the file is made
// (or found) here without following one; after, the stream must be that same plain file.
spdlog::file_event_handlers NoFollowHandlers() {
    spdlog::file_event_handlers handlers;
    handlers.before_open = [](const spdlog::filename_t& name) {
        int fd = OpenOwnFile(name, O_CREAT | O_APPEND);
        if (fd < 0) {
            int err = errno;
            spdlog::throw_spdlog_ex(err == ELOOP
                                        ? name + " is a symbolic link, not a file"
                                        : "cannot open " + name + ": " + std::strerror(err));
        }
        ::close(fd);
    };
    handlers.after_open = [](const spdlog::filename_t& name, std::FILE* stream) {
        struct stat opened {};
        struct stat named {};
        if (::fstat(fileno(stream), &opened) != 0 || ::lstat(name.c_str(), &named) != 0 ||
            !S_ISREG(named.st_mode) || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            spdlog::throw_spdlog_ex(name + " was replaced while it was opened");
        }
    };
    return handlers;
}

}  // namespace

struct RotatingFile::Logger {
    spdlog::logger logger;
};

RotatingFile::RotatingFile(std::filesystem::path file, size_t maxBytes, size_t rotatedFiles,
                           std::string pattern)
    : file_(std::move(file)),
      maxBytes_(maxBytes),
      rotatedFiles_(rotatedFiles),
      pattern_(std::move(pattern)) {}

RotatingFile::~RotatingFile() = default;

bool RotatingFile::Open(std::string& error) {
    logger_.reset();
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            file_.string(), maxBytes_, rotatedFiles_, false, NoFollowHandlers());
        logger_ = std::make_unique<Logger>(Logger{spdlog::logger("file", std::move(sink))});
    } catch (const spdlog::spdlog_ex& e) {
        error = e.what();
        return false;
    }
    logger_->logger.set_pattern(pattern_);
    logger_->logger.set_level(spdlog::level::info);
    logger_->logger.flush_on(spdlog::level::info);
    // Failures come back to the caller instead of spdlog's own line on standard error.
    logger_->logger.set_error_handler(
        [](const std::string& message) { spdlog::throw_spdlog_ex(message); });
    return true;
}

bool RotatingFile::Write(std::string_view line, Level level, std::string& error) {
    if (!logger_) {
        error = "the file is not open";
        return false;
    }
    try {
        logger_->logger.log(level == Level::Error ? spdlog::level::err : spdlog::level::info,
                            spdlog::string_view_t(line.data(), line.size()));
    } catch (const std::exception& e) {
        // spdlog's file is closed once a rotation failed: nothing more may go to it.
        logger_.reset();
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace engine
