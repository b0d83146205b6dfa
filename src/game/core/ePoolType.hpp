// The pooled kinds. The names double as object names and as the creature type a saved world
// stores, so they are spelled exactly as stored.
#pragma once

#include <array>
#include <optional>
#include <string_view>

enum class ePoolType {
    BaseBlock,
    BaseItem,
    Block_Random,
    Block_Workbench,
    Block_Bed,
    Block_TNT,
    Block_Climb,
    Enemey_0,
    Enemey_1,
    Enemey_2,
    Neutral_0,
    Block_Harm,
};

inline constexpr std::array<std::string_view, 12> kPoolTypeNames = {
    "BaseBlock",   "BaseItem", "Block_Random", "Block_Workbench", "Block_Bed", "Block_TNT",
    "Block_Climb", "Enemey_0", "Enemey_1",     "Enemey_2",        "Neutral_0", "Block_Harm",
};

inline std::string_view ToString(ePoolType type) {
    auto i = static_cast<size_t>(type);
    return i < kPoolTypeNames.size() ? kPoolTypeNames[i] : std::string_view("Unknown");
}

inline std::optional<ePoolType> ParsePoolType(std::string_view name) {
    for (size_t i = 0; i < kPoolTypeNames.size(); ++i) {
        if (kPoolTypeNames[i] == name) {
            return static_cast<ePoolType>(i);
        }
    }
    return std::nullopt;
}
