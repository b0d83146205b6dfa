// One row of the level reward table: the gold paid when level `Level` is completed.
#pragma once

#include <string>

#include "engine/core/Json.hpp"
#include "game/core/JsonFieldReader.hpp"

struct LevelRewardConfig {
    int Level = 0;
    int RewardCount = 0;

    static LevelRewardConfig FromJson(const engine::Json& row, const std::string& where) {
        LevelRewardConfig c;
        JsonFieldReader r(row, where);
        r.Read("Level", c.Level);
        r.Read("RewardCount", c.RewardCount);
        return c;
    }
};

using LevelRewardConfigArray = ConfigArray<LevelRewardConfig>;
