// Routes for the autoplayer over the grid it sees: places where the player's feet can rest
// (on a block that does not hurt, or hanging on a ladder or vine) joined by the moves a player
// makes, each with the cost of the time it takes: walking a cell, jumping up to two cells high
// and across gaps, climbing, stepping off an edge and falling, and breaking what stands in the
// way first (a block within tap reach of where the move starts). Routes are searched from the
// feet to the cheapest place a goal accepts, so one search finds the nearest of many targets.
//
// The jump limits are the real ones with a margin: the tuning's jump height (2.4 units) gives
// two rows up, and its run speed over the time in the air three columns across on the level
// (four from the very edge of a block). Moves never lean on the last hundredth of a jump.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "game/autoplay/AutoplayMap.hpp"

enum class AutoplayMove { Walk, Jump, Climb, Dig };

struct AutoplayStep {
    AutoplayMove move = AutoplayMove::Walk;
    AutoplayCell from;
    AutoplayCell to;
    // Blocks to break, in order, before the move can be made.
    std::vector<AutoplayCell> breaks;
    // A cell to put a block in first, to walk on (a bridge over a gap).
    std::optional<AutoplayCell> place;
};

class AutoplayPlanner {
  public:
    // `canPlace`: the player holds blocks it can put down to bridge a gap.
    AutoplayPlanner(const AutoplayMap& map, float tapReach, bool canPlace = false)
        : map_(map), tapReach_(tapReach), canPlace_(canPlace) {}

    // The steps from `start` to the cheapest cell `goal` accepts: empty when `start` itself
    // is one, nullopt when no goal can be reached.
    std::optional<std::vector<AutoplayStep>> Route(
        AutoplayCell start, const std::function<bool(AutoplayCell)>& goal) const;
    // The player rests in `feet` on something off the grid (a dropped item, a creature): it
    // stands there as on a block.
    void SetResting(std::optional<AutoplayCell> feet) { resting_ = feet; }

    // Whether the feet can rest in `feet`: the body's two cells free of solid and harmful
    // blocks, and a harmless solid block below or a ladder at hand.
    bool Standable(AutoplayCell feet) const;
    bool Climbing(AutoplayCell feet) const;
    bool BodyFree(AutoplayCell feet) const;
    // Whether a tap from feet in `feet` reaches the cell `target` (its nearest point closer to
    // the chest, one unit over the feet, than the reach).
    bool InReach(AutoplayCell feet, AutoplayCell target) const;
    // Where a body let go in `feet` comes to rest, with `gone` taken as already broken; nullopt
    // when it would land on something harmful or fall out of the map.
    std::optional<AutoplayCell> Landing(AutoplayCell feet,
                                        std::optional<AutoplayCell> gone = std::nullopt) const;

  private:
    struct Edge {
        AutoplayStep step;
        float cost;
    };
    void Moves(AutoplayCell from, std::vector<Edge>& out) const;
    void Walks(AutoplayCell from, std::vector<Edge>& out) const;
    void Jumps(AutoplayCell from, std::vector<Edge>& out) const;
    bool Supported(AutoplayCell feet) const;

    bool Clear(int x, int y0, int y1) const;

    const AutoplayMap& map_;
    float tapReach_;
    bool canPlace_;
    std::optional<AutoplayCell> resting_;
};
