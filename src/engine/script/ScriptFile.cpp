/*
 * Reads the file in 16 KiB chunks and checks the size as it grows, because a pipe or device has no
 * length to ask for beforehand.
 */
#include "engine/script/ScriptFile.hpp"

#include <fstream>
#include <string_view>

namespace engine {

bool ReadScriptFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = "cannot read the script " + file.string() + ": it is a folder";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + file.string();
        return false;
    }
    text.clear();
    char chunk[1 << 14];
    // The last, short chunk makes read fail but leaves a count: 20000 bytes arrive as 16384 and
    // then 3616.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        // Exactly kMaxScriptBytes still passes.
        if (text.size() > kMaxScriptBytes) {
            error = "cannot read the script " + file.string() + ": it is larger than " +
                    std::to_string(kMaxScriptBytes / 1024) + " KiB";
            return false;
        }
    }
    // Reaching the end sets the eof and fail bits, not bad, which marks a real read error.
    if (in.bad()) {
        error = "cannot read the script " + file.string();
        return false;
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.erase(0, kByteOrderMark.size());
    }
    return true;
}

}  // namespace engine
