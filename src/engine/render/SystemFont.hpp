// Fonts installed on the system, found through fontconfig: the fallback when the configured font
// file is missing, so any installed font that can write Chinese keeps the game's texts readable.
#pragma once

#include <filesystem>
#include <optional>

namespace engine {

struct FontFace {
    std::filesystem::path file;
    // The face within a collection (.ttc).
    long index = 0;
};

// The system's best match for Simplified Chinese, only if it really covers the language.
std::optional<FontFace> FindChineseFont();

}  // namespace engine
