// The item tables' rows: what an item is and can do (ItemConfig), a crafting recipe
// (ItemCompositeConfig), a drop table as stored (DropConfigRoot) and as used (DropConfig),
// and the block sprite list. Each row is read leniently from its table: missing members are
// zero, wrong types keep zero and are logged.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "game/core/JsonFieldReader.hpp"

struct ItemConfig {
    int ID = 0;
    // 1 weapon, 2 food, 3 the level's key block; other values are ordinary items and blocks.
    int ItemType = 0;
    int CanPlace = 0;
    int CanUse = 0;
    int CanDestroy = 0;
    int Stacked = 0;
    float EffectValue = 0.0f;
    int IsCollider = 0;
    int BlockSpriteIndex = 0;

    static ItemConfig FromJson(const engine::Json& row, const std::string& where);
};

struct ItemCompositeConfig {
    int ID = 0;
    int NeedItemID = 0;
    int NeedCount = 0;
    int ResultID = 0;
    int ResultCount = 0;
    int Manual = 0;
    int ADSUnlock = 0;
    int LimitLevel = 0;
    int GoldUnlockCost = 0;

    static ItemCompositeConfig FromJson(const engine::Json& row, const std::string& where);
};

// Per option: comma-separated item ids, their comma-separated counts, and a weight.
struct DropConfigRoot {
    int ItemID = 0;
    std::vector<std::string> ID;
    std::vector<std::string> Count;
    std::vector<int> Weights;

    static DropConfigRoot FromJson(const engine::Json& row, const std::string& where);
};

struct DropConfig {
    std::vector<std::string> id;
    std::vector<std::string> count;
    std::vector<int> weights;
    int totalWeights = 0;
};

// The three tables as stored: "ItemConfigs", "ItemCompositeConfigs" and the two drop tables.
using ItemConfigArray = ConfigArray<ItemConfig>;
using ItemCompositeConfigs = ConfigArray<ItemCompositeConfig>;
using DropConfigArray = ConfigArray<DropConfigRoot>;

struct BlockAssetConfigs {
    // Sprite names of the form prefix_key, e.g. "Block_4".
    std::vector<std::string> blockSpriteList;

    static BlockAssetConfigs FromJson(const engine::Json& j, const std::string& where);
};
