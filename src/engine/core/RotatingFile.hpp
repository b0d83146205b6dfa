// A text file that is appended to line by line and rotated at a size limit, keeping a few
// older ones beside it (blockfield.1.log, analytics.1.jsonl...), so a game left running for
// months holds a bounded amount on disk. Every line reaches the disk at once: a crash keeps
// what led to it. Its files are opened as the game's own (OwnFiles.hpp): a symbolic link in
// the place of one is refused, never written through.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class RotatingFile {
  public:
    enum class Level { Info, Error };

    // `pattern` is spdlog's: "%v" writes the line alone. Nothing is opened yet.
    RotatingFile(std::filesystem::path file, size_t maxBytes, size_t rotatedFiles,
                 std::string pattern);
    ~RotatingFile();
    RotatingFile(const RotatingFile&) = delete;
    RotatingFile& operator=(const RotatingFile&) = delete;

    // Opens (appending); false with the cause in `error` when the file cannot be written.
    bool Open(std::string& error);
    bool IsOpen() const { return logger_ != nullptr; }
    // False when the line could not be written (a rotation refused a planted link, a full
    // disk...); the cause is in `error`.
    bool Write(std::string_view line, Level level, std::string& error);
    const std::filesystem::path& file() const { return file_; }

  private:
    struct Logger;
    std::filesystem::path file_;
    size_t maxBytes_;
    size_t rotatedFiles_;
    std::string pattern_;
    std::unique_ptr<Logger> logger_;
};

}  // namespace engine
