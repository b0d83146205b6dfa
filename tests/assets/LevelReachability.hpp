// Whether a level can be won by a player who moves as the real one does. The map is a grid of
// unit cells; the player is a box of the real body's size that walks, falls, jumps on the real
// arc (the tuning's run speed, jump height and the world's gravity, stepped like the physics),
// climbs ladders and vines, breaks every breakable block within tap reach of its chest and
// lights TNT it stands in, whose blasts break what lies within their radius and light the next
// charge. Placing blocks is left out: a level must not need a staircase built by hand.
//
// The search keeps the cells it has broken and the places it has stood, and runs again from
// all of them until no new block breaks. A broken block stays broken for every later place,
// which trusts the player to break things in a sensible order; placed blocks, health and the
// creatures' own moves are not modelled, so a level that passes still needs its play script.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace level_reach {

using Cell = std::pair<int, int>;

struct Tuning {
    float runSpeed = 4.0f;
    float jumpHeight = 2.4f;
    float gravity = 30.0f;  // downwards, positive
    float bodyWidth = 0.7f;
    float bodyHeight = 1.6f;
    float tapReach = 2.0f;     // from the chest, one unit over the feet
    float blastRadius = 2.0f;  // a TNT block's
    float attackReach = 1.0f;  // cells between a standing place and a hostile it can hit
};

struct Block {
    bool solid = true;
    bool breakable = true;
    bool climbable = false;
    bool harmful = false;
    bool tnt = false;
};

struct Layout {
    std::map<Cell, Block> blocks;
    std::vector<Cell> keys;
    std::vector<Cell> hostiles;
    Cell start{0, 0};
};

struct Result {
    std::set<Cell> stood;   // feet cells the player can stand, hang or climb in
    std::set<Cell> broken;  // blocks it can break or blast away
    std::vector<Cell> keysLeft;
    std::vector<Cell> hostilesLeft;
    bool Winnable() const { return keysLeft.empty() && hostilesLeft.empty(); }
};

Result Explore(const Layout& layout, const Tuning& tuning);

}  // namespace level_reach
