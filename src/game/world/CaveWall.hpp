// The earth and rock behind the ground. Under the surface a dug cave, a mine shaft or the space
// under the bedrock shows a wall of earth, and of stone deeper down, instead of the sky; the
// light overlay darkens it like everything else, so an unlit cave reads as one and a torch
// shows its wall.
//
// The surface of each column is its highest solid block when a world comes into play, so what the
// player digs later opens onto the wall and what is built above the ground stands against the sky.
// The wall reaches down to the world's lower limit. It is drawn by one drawable per chunk of the
// world, on the blocks' layer behind them, so it is kept in the blocks' chunk pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Drawable.hpp"

class MapManager;

// One chunk of the wall: in each of its columns, the cells from the chunk's bottom up to the
// column's surface.
class CaveWallChunk : public engine::WorldDrawable {
  public:
    static constexpr int kSize = 16;
    std::string earthSprite = "Wall_Earth";
    std::string stoneSprite = "Wall_Stone";
    // Cells of wall in each column from the chunk's bottom row.
    std::array<uint8_t, kSize> rows{};
    // In each column, the rows from the chunk's bottom that are stone (the rest is earth).
    std::array<uint8_t, kSize> stoneRows{};

    void Draw(engine::WorldPainter& painter) override;
    bool Bakes() const override { return true; }
    bool ChangedSinceBaked() const override { return movedSinceBaked(); }
};

class CaveWall : public engine::Component {
  public:
    // Cells of earth under the surface before the stone begins.
    int earthDepth = 4;
    // The wall's sorting order on the blocks' layer: behind them.
    int sortingOrder = -10;

    CaveWall();

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // The chunks of wall standing now.
    const std::vector<engine::Ref<CaveWallChunk>>& chunks() const { return chunks_; }

  private:
    void Rebuild(MapManager& map);
    void Clear();

    engine::Ref<engine::GameObject> builtFrom_;
    engine::Ref<engine::GameObject> root_;
    std::vector<engine::Ref<CaveWallChunk>> chunks_;
};
