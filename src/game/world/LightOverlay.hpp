// The darkness over the world, drawn after everything in it: each cell in view is shaded by its
// light, the brightest of the sky light (scaled by the daylight of the sandbox clock; levels
// stand at noon), the light of light-giving blocks and a glow around the player. Shading is
// smoothed across cell corners so light fades instead of stepping.
//
// The light map is rebuilt when a game starts or its world is swapped, and otherwise follows
// the blocks one cell at a time through their change stream. A level's light is counted from the
// blocks in the scene, and a flood of changes in one frame (a world being built) is cheaper as
// one rebuild. A sandbox world keeps its blocks in its streamer's store, whether or not they are
// in the scene: its light covers the whole world from the store, and a chunk coming into the
// scene or leaving it changes no cell, so walking costs the light nothing. This is drawing only:
// nothing in play reads it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/Drawable.hpp"
#include "engine/rx/Disposable.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/LightMap.hpp"

class BackGroupManager;
class BlockStore;
class ChunkStreamer;
class GameService;
class ItemService;
class MapManager;
class PlayerManager;

class LightOverlay : public engine::WorldDrawable {
  public:
    // Items whose blocks give light (torch, magma).
    std::vector<int> lightItems{26, 9};
    float playerLightRadius = 5.0f;
    int playerLight = 10;
    // Daylight at night, as a share of noon's.
    float nightDaylight = 0.15f;
    // Shade of a cell without any light.
    float maxDarkness = 0.93f;
    // More changes than this in one frame rebuild the map instead.
    int maxIncrementalChanges = 64;

    // Room left around the world's blocks for building.
    static constexpr int kSideRoom = 8;
    static constexpr int kRoomAbove = 24;
    static constexpr int kRoomBelow = 4;

    LightOverlay();
    ~LightOverlay() override;

    void Awake() override;
    void Update() override;
    void Draw(engine::WorldPainter& painter) override;
    // It shades the whole view, wherever its object stands.
    bool StaysNearItsObject() const override { return false; }
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

    const LightMap& lightMap() const { return map_; }
    // Noon 1, night `nightDaylight`, with dawn and dusk ramps in between.
    float Daylight() const;
    // The light a cell is drawn with, 0..LightMap::kMaxLight.
    float LightAt(int x, int y) const;
    // Refreshes one cell from the blocks counted in it (public for the light benchmark).
    void RefreshCell(int x, int y);

  private:
    struct Counts {
        uint16_t seeThrough = 0;
        uint16_t solid = 0;
        uint16_t emitter = 0;
    };
    static int64_t Key(int x, int y) {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) |
                                    static_cast<uint32_t>(y));
    }
    bool Ready();
    void Rebuild();
    void RebuildFromStore(const BlockStore& store);
    // What a block of the item makes of its cell, for the cells of a store.
    LightMap::Cell CellOfItem(int itemID);
    uint16_t& SlotOf(Counts& counts, const ItemConfig& config) const;
    void Count(const BlockChange& change, int delta);
    void CountTree(engine::GameObject* object, int& minX, int& minY, int& maxX, int& maxY);
    void OnBlockChange(const BlockChange& change);
    LightMap::Cell CellOf(const Counts& counts) const;
    bool GivesLight(int itemID) const;

    LightMap map_;
    std::unordered_map<int64_t, Counts> counts_;
    std::vector<int64_t> pending_;
    bool needsRebuild_ = true;
    bool playing_ = false;
    engine::Ref<engine::GameObject> builtFrom_;
    // The world's streamer when it keeps its blocks in a store; the light then follows the store.
    engine::Ref<ChunkStreamer> streamer_;
    // CellOfItem's answers by item id.
    std::vector<int8_t> itemCells_;
    GameService* gameService_ = nullptr;
    ItemService* itemService_ = nullptr;
    engine::Ref<MapManager> mapManager_;
    engine::Ref<BackGroupManager> backGroup_;
    engine::Ref<PlayerManager> playerManager_;
    engine::CompositeDisposable subscriptions_;
    std::vector<float> shade_;
};
