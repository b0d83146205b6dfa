// What the autoplayer sees of the world at one moment: the blocks on a grid of unit cells (solid,
// breakable, climbable, harmful, TNT, key), the creatures and the dropped items, read from the
// map manager's roots (in a sandbox world only the blocks around the player, as far as a
// player sees and plans). It is rebuilt for every decision, so broken caches, blasts and placed
// blocks show up as soon as they happen; nothing in it is ever written back to the game.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.hpp"

class ItemService;
class MapManager;

struct AutoplayBlock {
    bool present = false;
    bool solid = false;
    bool breakable = false;
    bool climbable = false;
    bool harmful = false;
    bool tnt = false;
    bool key = false;
    int itemID = -1;
    // The way a bed reaches from its cell: +1 right, -1 left.
    int facing = 1;
};

struct AutoplayCreature {
    engine::Vector2 position;
    float hp = 0.0f;
    bool hostile = false;
    // A bloater whose fuse burns: keep away until it has gone off.
    bool burning = false;
    bool exploder = false;
};

struct AutoplayItem {
    engine::Vector2 position;
    int itemID = 0;
};

struct AutoplayCell {
    int x = 0;
    int y = 0;
    bool operator==(const AutoplayCell&) const = default;
};

// One number per cell, for the maps and sets the autoplayer keys by cell (negative rows too).
inline long CellKey(AutoplayCell c) {
    return (static_cast<long>(c.x) << 20) ^ static_cast<long>(c.y + (1 << 19));
}

// The cells read: all of a level, the neighbourhood of the player in a sandbox world.
struct AutoplayWindow {
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
};

class AutoplayMap {
  public:
    void Read(const MapManager& maps, const ItemService& items,
              std::optional<AutoplayWindow> window = std::nullopt);

    const AutoplayBlock& At(int x, int y) const;
    bool Solid(int x, int y) const { return At(x, y).solid; }
    // Solid and not breakable by a tap: bedrock and the like.
    bool Wall(int x, int y) const {
        const AutoplayBlock& b = At(x, y);
        return b.solid && !b.breakable;
    }
    bool Climbable(int x, int y) const { return At(x, y).climbable; }
    int minX() const { return minX_; }
    int maxX() const { return maxX_; }
    int minY() const { return minY_; }
    int maxY() const { return maxY_; }

    std::vector<AutoplayCell> keys;
    std::vector<AutoplayCell> tnts;
    // Lit TNT: it goes off within the second.
    std::vector<AutoplayCell> burning;
    std::vector<AutoplayCreature> creatures;
    std::vector<AutoplayItem> items;

    static AutoplayCell CellOf(engine::Vector2 p);
    static engine::Vector2 CellCentre(AutoplayCell c) {
        return {static_cast<float>(c.x), static_cast<float>(c.y)};
    }

  private:
    void Put(AutoplayCell cell, const AutoplayBlock& block);
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y - minY_) * static_cast<size_t>(maxX_ - minX_ + 1) +
               static_cast<size_t>(x - minX_);
    }

    int minX_ = 0;
    int maxX_ = -1;
    int minY_ = 0;
    int maxY_ = -1;
    std::vector<AutoplayBlock> cells_;
};
