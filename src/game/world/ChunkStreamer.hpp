// Keeps a sandbox world's blocks in a BlockStore and makes scene objects of them only where
// play happens: around the camera's view and the player (a margin beyond the screen's edge, so
// nothing pops in), and around every creature, so one far away still stands on solid ground.
// Each physics step, before the world steps, the chunks that came into reach are filled from
// the store with pooled blocks and the chunks well out of reach (one chunk further, so walking
// to and fro over a border does not churn) go back to the pools.
//
// The store follows the world: every block that comes to life in a cell is written into it,
// every block broken, blasted or cleared is taken out, whoever made or broke it. Putting a
// chunk away does neither; its blocks only leave the scene.
//
// Dropped items do not keep chunks in play (a hundred of them across the world would keep a
// hundred chunks): an item whose ground is out of the scene is held still where it lies, and
// let go when its ground comes back.
//
// Lives on the world's root ("SandBoxMap"), so it goes with the world.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/render/Painter.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/scene/Component.hpp"
#include "game/world/BlockStore.hpp"

class BaseItem;
class ItemService;
class MapManager;
class PoolManager;
struct BlockChange;

class ChunkStreamer : public engine::Component {
  public:
    // World units beyond the screen's edge that are filled before they come into sight.
    static constexpr float kPrepareMargin = 4.0f;
    // Around a creature: its body and the ground it is about to walk on.
    static constexpr float kCreatureReach = 3.0f;
    // Around a dropped item: farther than a body moves in one step (Box2D's cap is 2 units),
    // so an item that is let go never reaches ground that is not in the scene before the next
    // look.
    static constexpr float kItemReach = 2.5f;

    ChunkStreamer();
    ~ChunkStreamer() override;

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    BlockStore& store() { return store_; }
    const BlockStore& store() const { return store_; }

    // Brings the chunks in reach into the scene and puts the others away, then holds or lets go
    // the dropped items by whether their ground is in the scene, now.
    void Stream();
    // Whether chunk `key` has its blocks in the scene (an empty chunk always has).
    bool IsLive(BlockStore::ChunkKey key) const;
    // Whether every chunk of column x between the two heights is live.
    bool IsColumnLive(int x, int top, int bottom) const;
    size_t LiveChunkCount() const { return live_.size(); }

  private:
    using ChunkSet = std::set<BlockStore::ChunkKey>;
    struct ChunkBounds {
        int x0, x1, y0, y1;
        bool operator==(const ChunkBounds&) const = default;
    };
    static int64_t CellKey(int x, int y);
    static ChunkBounds ChunksOf(engine::Rect box);
    bool IsAreaLive(engine::Rect box) const;
    void AddBox(engine::Rect box, std::vector<ChunkBounds>& into) const;
    // The chunks around the view, the player and every creature, each box grown by `grow`.
    void Reach(float grow, std::vector<ChunkBounds>& into) const;
    static bool Covers(const std::vector<ChunkBounds>& boxes, BlockStore::ChunkKey key);
    void Materialize(const ChunkSet& chunks);
    // False when a chunk had to stay.
    bool Release(const ChunkSet& chunks);
    void OnBlockChange(const BlockChange& change);
    void OnItemDropped(const engine::Ref<BaseItem>& item);
    void HoldItemsWithoutGround();

    BlockStore store_;
    ChunkSet live_;
    // This step's boxes of chunks to have and to keep, and the last step's; while they stay
    // the same and nothing had to stay behind, the scene already holds what they ask for.
    std::vector<ChunkBounds> wantedBoxes_[2];
    std::vector<ChunkBounds> keptBoxes_[2];
    bool settled_ = false;
    // Blocks in the scene per cell; a cell the store holds is only filled when it has none.
    std::unordered_map<int64_t, int> sceneBlocks_;
    bool releasing_ = false;
    ItemService* itemService_ = nullptr;
    MapManager* mapManager_ = nullptr;
    PoolManager* poolManager_ = nullptr;
    // The live dropped items of this world (those gone are dropped at the next look).
    std::vector<engine::Ref<BaseItem>> items_;
    engine::Disposable changes_;
    engine::Disposable drops_;
};
