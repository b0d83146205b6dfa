/*
 * Watches which world root is in play and builds a backdrop of wall chunks for each new one.
 * Update decides when to clear or rebuild; Rebuild reduces the world to one surface height per
 * column, read from the block store or from the scene tree, and turns those heights into row
 * counts per chunk. Each chunk's Draw needs nothing but its own counts and position, so later
 * digging does not alter the wall.
 */
#include "game/world/CaveWall.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "engine/Engine.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BlockStore.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapManager.hpp"

namespace {

// Rounds to the nearest cell, so a centre at 2.9999 still counts as cell 3, where a plain cast
// would give 2.
int Cell(float value) {
    return static_cast<int>(std::lround(value));
}

bool Solid(const ItemConfig& config) {
    return config.IsCollider != 0;
}

// The highest solid block of each column of the blocks under `object`.
void ColumnTops(const engine::GameObject* object, std::map<int, int>& tops) {
    for (const engine::GameObject* child : object->children()) {
        if (!child->activeSelf()) {
            // Skips the whole subtree of an inactive object, not just the object itself.
            continue;
        }
        if (const BaseBlock* block = child->GetComponent<BaseBlock>();
            block && block->active && Solid(block->itemConfig)) {
            const int x = Cell(child->position().x);
            const int y = Cell(child->position().y);
            // Seeds a new column with its own y; starting from a default 0 would lift a column
            // whose top is -3. An existing entry is left alone here and raised by the max on the
            // next line.
            auto [it, added] = tops.emplace(x, y);
            it->second = std::max(it->second, y);
        }
        // Structures keep their blocks as children.
        ColumnTops(child, tops);
    }
}

}  // namespace

void CaveWallChunk::Draw(engine::WorldPainter& painter) {
    const engine::Vector3 at = gameObject()->position();
    const int x0 = Cell(at.x);
    const int y0 = Cell(at.y);
    for (int x = 0; x < kSize; ++x) {
        // With `rows` 10 and `stoneRows` 6, local rows 0 to 5 are stone and 6 to 9 earth; a column
        // with 0 rows draws nothing.
        for (int y = 0; y < rows[static_cast<size_t>(x)]; ++y) {
            const std::string& sprite =
                y < stoneRows[static_cast<size_t>(x)] ? stoneSprite : earthSprite;
            painter.DrawSprite(
                sprite,
                engine::Affine2::TRS({static_cast<float>(x0 + x), static_cast<float>(y0 + y)}, 0.0f,
                                     {1.0f, 1.0f}),
                {1.0f, 1.0f, 1.0f, 1.0f});
        }
    }
}

CaveWall::CaveWall() {
    WantUpdate();
}

void CaveWall::Fields(engine::FieldVisitor& v) {
    v.Field("earthDepth", earthDepth);
    v.Field("sortingOrder", sortingOrder);
}

void CaveWall::Update() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    if (!launcher || !launcher->allProgramLoadDone) {
        return;
    }
    const GameService* game = launcher->GetService<GameService>();
    MapManager* map = launcher->GetManager<MapManager>();
    if (!game || !map || game->IsNotStarted()) {
        // Repeats each frame until a game starts, which costs little once the wall is gone.
        Clear();
        return;
    }
    // Every new world, a level's retry included, comes under a new root; a revival keeps the
    // world and its wall.
    if (map->mapRoot.Get() != builtFrom_.Get() || !root_) {
        // Rebuild leaves `root_` null when it finds no map root or no solid block, so this is
        // tried every frame until a wall stands.
        Rebuild(*map);
    }
}

void CaveWall::Clear() {
    if (engine::GameObject* root = root_.Get()) {
        engine::Destroy(root);
    }
    root_ = nullptr;
    chunks_.clear();
    builtFrom_ = nullptr;
}

void CaveWall::Rebuild(MapManager& manager) {
    Clear();
    MapManager* map = &manager;
    engine::GameObject* mapRoot = map->mapRoot.Get();
    if (!mapRoot) {
        return;
    }
    // A sandbox world keeps most of its blocks in its store, out of the scene.
    std::map<int, int> tops;
    if (const ChunkStreamer* streamer = map->GetChunkStreamer()) {
        const ItemService* items = GameLanuncher::Ins()->GetService<ItemService>();
        streamer->store().ForEach([&](int x, int y, int id) {
            // An id without a configuration row counts as not solid, and without the item service
            // no column gets a top at all.
            const ItemConfig* config = items ? items->GetItemConfig(id) : nullptr;
            if (config && Solid(*config)) {
                auto [it, added] = tops.emplace(x, y);
                it->second = std::max(it->second, y);
            }
        });
    } else {
        ColumnTops(mapRoot, tops);
    }
    // A world still arriving is looked at again next frame.
    if (tops.empty()) {
        return;
    }
    builtFrom_ = mapRoot;
    // Floor keeps a fractional limit inside the wall: -20.5 becomes -21, which lies in chunk -2,
    // and filling starts from that chunk's bottom row, -32.
    const int bottom = static_cast<int>(std::floor(map->mapLowerLimit));
    auto* root = engine::CreateGameObject("CaveWallChunks", gameObject());
    root_ = root;
    std::map<std::pair<int, int>, CaveWallChunk*> made;
    for (const auto& [x, top] : tops) {
        const int cx = BlockStore::ChunkCoordinate(x);
        for (int cy = BlockStore::ChunkCoordinate(bottom); cy <= BlockStore::ChunkCoordinate(top);
             ++cy) {
            // Neighbouring columns share a chunk: the first to reach a key finds a null pointer
            // and fills it in through the reference, the rest reuse it.
            CaveWallChunk*& chunk = made[{cx, cy}];
            if (!chunk) {
                auto* object = engine::CreateGameObject("CaveWallChunk", root);
                object->SetPosition({static_cast<float>(cx * CaveWallChunk::kSize),
                                     static_cast<float>(cy * CaveWallChunk::kSize), 0.0f});
                chunk = object->AddComponent<CaveWallChunk>();
                chunk->sortingLayerName = "Block";
                chunk->sortingOrder = sortingOrder;
                chunks_.emplace_back(chunk);
            }
            const int y0 = cy * CaveWallChunk::kSize;
            const auto column = static_cast<size_t>(x - cx * CaveWallChunk::kSize);
            // The +1 counts the surface cell itself. With top 20 and `earthDepth` 4, chunk 0 gets
            // 16 rows, all stone (21 and 17 clamped), and chunk 1 gets 5 rows with 1 of stone,
            // leaving cells 17 to 20 as earth.
            chunk->rows[column] =
                static_cast<uint8_t>(std::clamp(top + 1 - y0, 0, CaveWallChunk::kSize));
            chunk->stoneRows[column] = static_cast<uint8_t>(
                std::clamp(top + 1 - earthDepth - y0, 0, CaveWallChunk::kSize));
        }
    }
}
