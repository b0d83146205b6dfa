// The levels the game ships: one per map file Map_<n>.json, in the order of their numbers. The
// level tests follow the map files, so a map added (or a number left out) is checked like the
// others.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "levels")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".json" && stem.rfind("Map_", 0) == 0) {
            levels.push_back(std::stoi(stem.substr(4)));
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}
