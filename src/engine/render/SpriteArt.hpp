// Sprites as authored in the repo: text pixel-art files (`*.sprites`, a palette of characters
// and named character grids) and plain PNG files (one sprite each, named after the file).
// Loading an art folder reads every such file below it in path order, so adding art never
// needs code; a name defined twice anywhere is an error that names both places.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

struct SpriteImage {
    std::string name;
    int width = 0;
    int height = 0;
    // In sprite pixels from the left and from the bottom edge.
    Vector2 pivot;
    // RGBA bytes, rows from the top.
    std::vector<uint8_t> pixels;
    // "file:line" of the definition, for error messages.
    std::string origin;
};

// Parses one text art file; `fileName` prefixes the errors ("fileName:line: message").
// False with the first error when the file is malformed.
bool ParseSpriteText(std::string_view text, const std::string& fileName,
                     std::vector<SpriteImage>& out, std::string& error);

// Every `*.sprites` and `*.png` file below `folder` (a missing folder holds no art).
bool LoadArtFolder(const std::filesystem::path& folder, std::vector<SpriteImage>& out,
                   std::string& error);

}  // namespace engine
