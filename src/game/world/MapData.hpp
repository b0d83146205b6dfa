// The saved sandbox world: clock, player, creatures and blocks, stored as one JSON text under
// "MapData". The creature lists are parallel (entry i of each is creature i), and so are the two
// block lists.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"

struct MapData {
    float sandBoxTime = 0.0f;
    int sandBoxDay = 0;
    engine::Vector3 playerPosition{};
    engine::Vector3 playerRebirthPoint{};
    std::vector<engine::Vector3> monsterPositions;
    std::vector<std::string> monsterTypes;
    std::vector<float> monsterHP;
    std::vector<engine::Vector3> blockPositions;
    std::vector<int> blockIDs;

    // The nine members in this order; a vector as {"x", "y", "z"}.
    engine::Json ToJson() const;
    // Members missing from `j` keep their defaults; members of the wrong type keep them too and
    // are counted in `typeErrors`. Parallel lists of unequal length are cut to the shortest
    // (counted as well), so every entry describes a whole creature or block.
    static MapData FromJson(const engine::Json& j, int& typeErrors);

    size_t CreatureCount() const { return monsterPositions.size(); }
    size_t BlockCount() const { return blockPositions.size(); }
};
