// Reading a script from disk. A script is a small text file written by hand or by a tool: a
// regular file or a pipe is read, at most kMaxScriptBytes of it, so that a device without end
// (/dev/zero) or a folder given by mistake is an error and not a hang or an empty run; a pipe
// that nothing writes to (a named pipe no program has opened) is given up after
// kScriptWaitSeconds without a byte. A leading UTF-8 byte-order mark, which some editors
// write, is dropped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

inline constexpr size_t kMaxScriptBytes = 1 << 20;
inline constexpr int kScriptWaitSeconds = 5;

// The script's text; false with `error` set when it cannot be read or is too large.
bool ReadScriptFile(const std::filesystem::path& file, std::string& text, std::string& error);

}  // namespace engine
