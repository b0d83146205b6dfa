// The saved sandbox world: clock, player, creatures and blocks, stored as one JSON text under
// "MapData". The creature lists are parallel (entry i of each is creature i), and so are the two
// block lists.
//
// A record read back holds only what the world can take: every number finite and within the
// engine's checked range, every creature of a creature kind, at most one block per cell, and
// no more than kMaxCreatures creatures and kMaxBlocks blocks. Whatever falls outside is left
// out (or, for the clock and the player, set back to its default) and counted, so the caller
// keeps the original text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"

struct MapData {
    // Four times the spawn caps of a sandbox game (6 hostile and 10 neutral alive at once),
    // well below what the broad phase can bear piled in one place.
    static constexpr size_t kMaxCreatures = 64;
    // The widest world a player can make (10,000 columns, about 410,000 blocks) with room to
    // build on it.
    static constexpr size_t kMaxBlocks = 1'000'000;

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
    // The stored text: ToJson().dump() to the byte, written straight out, without the tree.
    std::string ToText() const;
    // The stored text read back in time linear in its length; nullopt when it is not a JSON
    // object. Members missing from it keep their defaults. Members of the wrong type or out of
    // range, and entries the world cannot hold (above), are logged and counted in
    // `typeErrors`. Parallel lists of unequal length are cut to the shortest (counted as
    // well), so every entry describes a whole creature or block.
    static std::optional<MapData> FromText(std::string_view text, int& typeErrors);
    // Leaves out the blocks whose id `isBlockID` does not know (once the item table is in);
    // returns how many (each logged).
    int RemoveUnknownBlocks(const std::function<bool(int)>& isBlockID);

    size_t CreatureCount() const { return monsterPositions.size(); }
    size_t BlockCount() const { return blockPositions.size(); }
};
