// The lucky wheel's data: a table row (one step of a slot's sequence: its rewards, weight and
// slot), a parsed reward string ("type,id,count": 0 gold, 1 skin, 2 recipe unlock) and the
// wheel's icon lists.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "game/core/JsonFieldReader.hpp"

struct TurntableConfig {
    int ID = 0;
    std::vector<std::string> Rewards;
    int Weights = 0;
    int TurntablePoint = 0;

    static TurntableConfig FromJson(const engine::Json& row, const std::string& where);
};

using TurntableConfigArray = ConfigArray<TurntableConfig>;

struct TurntableReward {
    static constexpr int kGold = 0;
    static constexpr int kSkin = 1;
    static constexpr int kRecipe = 2;

    // -1 for a string that is not three comma-separated integers: neither shown nor granted.
    int type = -1;
    int id = 0;
    int count = 0;

    static TurntableReward Parse(const std::string& text);
};

struct TurntableAssetConfigs {
    // 0: 1 gold; 1: up to 10; 2: 11 to 50; 3: more than 50.
    std::vector<std::string> turntableGoldSprites;
    // 0: two rewards (or none); 1: three or more; 2: a single skin.
    std::vector<std::string> turntableRootSprites;
    // By skin id.
    std::vector<std::string> playerSkinSprites;

    static TurntableAssetConfigs FromJson(const engine::Json& j, const std::string& where);
};
