#include "game/world/ChunkStreamer.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/render/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/PoolManager.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/MapManager.hpp"

namespace {

// Half the view around the player when there is no camera to ask: a wide phone screen.
constexpr float kFallbackHalfWidth = 12.5f;
constexpr float kFallbackHalfHeight = 7.0f;

// Rounds to the nearest whole number because blocks are centred on whole coordinates: 3.6 belongs
// to cell 4.
int Cell(float coordinate) {
    return static_cast<int>(std::lround(coordinate));
}

engine::Rect Around(engine::Vector2 centre, float halfWidth, float halfHeight) {
    return {centre.x - halfWidth, centre.y - halfHeight, 2.0f * halfWidth, 2.0f * halfHeight};
}

engine::Rect Grown(engine::Rect box, float by) {
    return {box.x - by, box.y - by, box.width + 2.0f * by, box.height + 2.0f * by};
}

}  // namespace

ChunkStreamer::ChunkStreamer() {
    WantFixedUpdate();
}

ChunkStreamer::~ChunkStreamer() {
    // Both subscriptions capture `this`, so they must not outlive it.
    changes_.Dispose();
    drops_.Dispose();
}

void ChunkStreamer::Awake() {
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        itemService_ = launcher->GetService<ItemService>();
        mapManager_ = launcher->GetManager<MapManager>();
        poolManager_ = launcher->GetManager<PoolManager>();
    }
    changes_ = BaseBlock::Changes().Subscribe(
        [this](const BlockChange& change) { OnBlockChange(change); });
    drops_ = BaseItem::Dropped().Subscribe(
        [this](const engine::Ref<BaseItem>& item) { OnItemDropped(item); });
}

void ChunkStreamer::OnDestroy() {
    changes_.Dispose();
    drops_.Dispose();
}

void ChunkStreamer::FixedUpdate() {
    Stream();
}

// Puts x in the high and y in the low 32 bits. The cast to uint32_t stops a negative y from
// spreading its sign over x: (1, -1) gives 0x00000001FFFFFFFF.
int64_t ChunkStreamer::CellKey(int x, int y) {
    return (static_cast<int64_t>(x) << 32) | static_cast<uint32_t>(y);
}

// Scene blocks are counted per cell, not just marked: if two were placed in one cell, removing the
// first lowers the count from 2 to 1 and the stored id stays until the second goes too.
void ChunkStreamer::OnBlockChange(const BlockChange& change) {
    const int x = Cell(change.position.x);
    const int y = Cell(change.position.y);
    const int64_t key = CellKey(x, y);
    if (change.placed) {
        ++sceneBlocks_[key];
        store_.Set(x, y, change.config.ID);
        return;
    }
    auto found = sceneBlocks_.find(key);
    // A removal in a cell with no count is also taken as emptying it.
    bool emptied = true;
    if (found != sceneBlocks_.end()) {
        emptied = --found->second <= 0;
        if (emptied) {
            sceneBlocks_.erase(found);
        }
    }
    // A chunk put away keeps its blocks in the store; anything else that takes a block out of
    // the scene takes it out of the world.
    if (emptied && !releasing_) {
        store_.Clear(x, y);
    }
}

// Remembers only items below this object in the scene tree; HoldItemsWithoutGround looks after
// them from the next step on.
void ChunkStreamer::OnItemDropped(const engine::Ref<BaseItem>& item) {
    // A pooled item taken again before the last look still has its entry.
    if (item && item->gameObject()->IsChildOf(gameObject()) &&
        std::find(items_.begin(), items_.end(), item) == items_.end()) {
        items_.push_back(item);
    }
}

// A chunk with no stored blocks has nothing to bring in, so it passes as live even when it is not
// in `live_`.
bool ChunkStreamer::IsLive(BlockStore::ChunkKey key) const {
    return live_.contains(key) || store_.ChunkEmpty(key);
}

// Both ends are included: from bottom -3 to top 20 it asks for chunk rows -1, 0 and 1.
bool ChunkStreamer::IsColumnLive(int x, int top, int bottom) const {
    const int cx = BlockStore::ChunkCoordinate(x);
    for (int cy = BlockStore::ChunkCoordinate(bottom); cy <= BlockStore::ChunkCoordinate(top);
         ++cy) {
        if (!IsLive({cx, cy})) {
            return false;
        }
    }
    return true;
}

ChunkStreamer::ChunkBounds ChunkStreamer::ChunksOf(engine::Rect box) {
    return {BlockStore::ChunkCoordinate(Cell(std::floor(box.x))),
            BlockStore::ChunkCoordinate(Cell(std::ceil(box.x + box.width))),
            BlockStore::ChunkCoordinate(Cell(std::floor(box.y))),
            BlockStore::ChunkCoordinate(Cell(std::ceil(box.y + box.height)))};
}

bool ChunkStreamer::IsAreaLive(engine::Rect box) const {
    const ChunkBounds chunks = ChunksOf(box);
    for (int cx = chunks.x0; cx <= chunks.x1; ++cx) {
        for (int cy = chunks.y0; cy <= chunks.y1; ++cy) {
            if (!IsLive({cx, cy})) {
                return false;
            }
        }
    }
    return true;
}

void ChunkStreamer::AddBox(engine::Rect box, std::vector<ChunkBounds>& into) const {
    into.push_back(ChunksOf(box));
}

void ChunkStreamer::Reach(float grow, std::vector<ChunkBounds>& into) const {
    into.clear();
    GameLanuncher* launcher = GameLanuncher::Ins();
    float halfWidth = kFallbackHalfWidth;
    float halfHeight = kFallbackHalfHeight;
    if (const engine::Camera* camera = launcher ? launcher->mainCamera.Get() : nullptr) {
        engine::Rect view = camera->view();
        halfWidth = view.width * 0.5f;
        halfHeight = view.height * 0.5f;
        AddBox(Grown(view, kPrepareMargin + grow), into);
    }
    // The camera follows the player a little late, and not at all before the first frame: the
    // view it is heading for is ready as well.
    PlayerManager* players = launcher ? launcher->GetManager<PlayerManager>() : nullptr;
    if (const Player* player = players ? players->GetPlayer() : nullptr) {
        engine::Vector3 at = player->gameObject()->position();
        AddBox(Grown(Around(at.xy(), halfWidth, halfHeight), kPrepareMargin + grow), into);
    }
    if (!mapManager_) {
        return;
    }
    for (engine::GameObject* root :
         {mapManager_->monsterRoot.Get(), mapManager_->neutralRoot.Get()}) {
        if (!root) {
            continue;
        }
        for (size_t i = 0; i < root->childCount(); ++i) {
            engine::Vector3 at = root->GetChild(i)->position();
            AddBox(Around(at.xy(), kCreatureReach + grow, kCreatureReach + grow), into);
        }
    }
}

bool ChunkStreamer::Covers(const std::vector<ChunkBounds>& boxes, BlockStore::ChunkKey key) {
    return std::any_of(boxes.begin(), boxes.end(), [key](const ChunkBounds& b) {
        return key.x >= b.x0 && key.x <= b.x1 && key.y >= b.y0 && key.y <= b.y1;
    });
}

void ChunkStreamer::Stream() {
    std::vector<ChunkBounds>& wanted = wantedBoxes_[0];
    std::vector<ChunkBounds>& kept = keptBoxes_[0];
    std::swap(wantedBoxes_[0], wantedBoxes_[1]);
    std::swap(keptBoxes_[0], keptBoxes_[1]);
    Reach(0.0f, wanted);
    Reach(static_cast<float>(BlockStore::kChunkSize), kept);
    // Most steps nobody crosses into another chunk: what is in the scene is what was wanted.
    if (settled_ && wanted == wantedBoxes_[1] && kept == keptBoxes_[1]) {
        HoldItemsWithoutGround();
        return;
    }
    ChunkSet coming;
    for (const ChunkBounds& b : wanted) {
        for (int cx = b.x0; cx <= b.x1; ++cx) {
            for (int cy = b.y0; cy <= b.y1; ++cy) {
                if (!live_.contains({cx, cy})) {
                    coming.insert({cx, cy});
                }
            }
        }
    }
    if (!coming.empty()) {
        Materialize(coming);
    }
    ChunkSet away;
    for (const BlockStore::ChunkKey& key : live_) {
        if (!Covers(kept, key)) {
            away.insert(key);
        }
    }
    // A chunk that cannot go yet (a fuse burning in it) is tried again next step.
    settled_ = away.empty() || Release(away);
    HoldItemsWithoutGround();
}

void ChunkStreamer::HoldItemsWithoutGround() {
    // Drops entries for items that are gone, idle or moved out of this tree, so the loop below can
    // use each one without checking.
    std::erase_if(items_, [this](const engine::Ref<BaseItem>& item) {
        return !item || !item->IsLive() || !item->gameObject()->IsChildOf(gameObject());
    });
    for (const engine::Ref<BaseItem>& item : items_) {
        const engine::Vector3 at = item->gameObject()->position();
        if (IsAreaLive(Around(at.xy(), kItemReach, kItemReach))) {
            item->LetGo();
        } else {
            item->Hold();
        }
    }
}

void ChunkStreamer::Materialize(const ChunkSet& chunks) {
    // Chunks without blocks are entered too, so the next step does not take them for new ones.
    live_.insert(chunks.begin(), chunks.end());
    if (!itemService_) {
        return;
    }
    struct Stored {
        int x, y, id;
    };
    // Copied first: a block coming to life may clear its cell, and the store with it.
    std::vector<Stored> cells;
    for (const BlockStore::ChunkKey& key : chunks) {
        store_.ForEachInChunk(key, [&](int x, int y, int id) {
            // A cell may already have its block in the scene, for example one placed while the
            // chunk was not live; making another would put two in one cell.
            if (!sceneBlocks_.contains(CellKey(x, y))) {
                cells.push_back({x, y, id});
            }
        });
    }
    // Column by column from the top down, the order the world was generated in: bodies pushed
    // out of the ground meet its blocks in the same order however the chunks came in.
    std::sort(cells.begin(), cells.end(),
              [](const Stored& a, const Stored& b) { return a.x != b.x ? a.x < b.x : a.y > b.y; });
    for (const Stored& cell : cells) {
        const ItemConfig* config = itemService_->GetItemConfig(cell.id);
        engine::GameObject* go =
            config ? itemService_->GetBlock(
                         cell.id, {static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f})
                   : nullptr;
        // An id without a config or an object is passed over; this loop leaves its cell in the
        // store.
        if (BaseBlock* block = go ? go->GetComponent<BaseBlock>() : nullptr) {
            block->Init(*config);
        }
    }
}

bool ChunkStreamer::Release(const ChunkSet& chunks) {
    struct Found {
        BaseBlock* block;
        BlockStore::ChunkKey chunk;
    };
    std::vector<Found> found;
    ChunkSet busy;
    // Structures keep their blocks as children, so the whole tree is searched.
    std::vector<engine::GameObject*> open{gameObject()};
    while (!open.empty()) {
        engine::GameObject* object = open.back();
        open.pop_back();
        for (size_t i = 0; i < object->childCount(); ++i) {
            engine::GameObject* child = object->GetChild(i);
            BaseBlock* block = child->GetComponent<BaseBlock>();
            if (!block) {
                open.push_back(child);
                continue;
            }
            engine::Vector3 at = child->position();
            BlockStore::ChunkKey chunk = BlockStore::ChunkOf(Cell(at.x), Cell(at.y));
            if (!block->active) {
                continue;
            }
            // A lit fuse keeps its chunk and those around it: the blast belongs where the block
            // stands, and reaches what lies next to it.
            // The class is final, so comparing the type is the whole test.
            if (typeid(*block) == typeid(Block_TNT) && static_cast<Block_TNT*>(block)->isIgnite) {
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        busy.insert({chunk.x + dx, chunk.y + dy});
                    }
                }
            }
            if (chunks.contains(chunk)) {
                found.push_back({block, chunk});
            }
        }
    }
    releasing_ = true;
    std::vector<engine::GameObject*> parked;
    for (const Found& entry : found) {
        if (busy.contains(entry.chunk)) {
            continue;
        }
        BaseBlock* block = entry.block;
        block->active = false;
        // A structure's block comes back as a loose one, never clearing its cell again.
        block->checkOverlapping = false;
        BaseBlock::Changes().OnNext({block->gameObject()->position(), block->itemConfig, false});
        parked.push_back(block->gameObject());
    }
    // All at once: the world root closes the gaps they leave in one pass.
    if (poolManager_) {
        poolManager_->RecycleAll(parked);
    } else {
        for (engine::GameObject* object : parked) {
            engine::Destroy(object);
        }
    }
    releasing_ = false;
    bool all = true;
    for (const BlockStore::ChunkKey& key : chunks) {
        if (busy.contains(key)) {
            all = false;
        } else {
            live_.erase(key);
        }
    }
    return all;
}
