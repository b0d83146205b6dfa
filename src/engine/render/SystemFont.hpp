// Fonts installed on the system, found through fontconfig: the fallback when the configured font
// file is missing, so any installed font that can write the texts' language keeps them readable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct FontFace {
    std::filesystem::path file;
    // The face within a collection (.ttc).
    long index = 0;
};

// The system's best match for `language` (an RFC 3066 code: "zh-cn", "en"), only if it really
// covers the language.
std::optional<FontFace> FindFontFor(const std::string& language);

}  // namespace engine
