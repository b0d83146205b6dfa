/*
 * Turns the blocks of the current world into a grid of light and paints that light as translucent
 * black squares over the view. Block changes are queued as cell keys, and Update later applies
 * them to the grid one by one or drops them in favour of a full rebuild. Cells come from the block
 * store when the world's root carries a streamer, and otherwise from per-cell counts gathered from
 * the scene tree. Draw only reads the grid, mixing in daylight and the player's glow as it goes,
 * so neither the passing hour nor a walking player touches the stored light.
 */
#include "game/world/LightOverlay.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/core/Math.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapManager.hpp"

namespace {

constexpr float kMaxLight = static_cast<float>(LightMap::kMaxLight);
// The daylight ramps, so that it is full night exactly while the clock calls it night
// (6 o'clock and earlier, 18 o'clock and later): dawn from 6 to 7:30, dusk from 16:30 to 18.
constexpr float kDawnStart = 6.0f;
constexpr float kDawnEnd = 7.5f;
constexpr float kDuskStart = 16.5f;
constexpr float kDuskEnd = 18.0f;
// The player glows from the middle of the body.
constexpr float kPlayerGlowUp = 1.0f;

// Rounds to the nearest cell, so cells are centred on whole coordinates: 2.4 gives 2, 2.6 gives 3
// and -0.6 gives -1. Draw relies on the same centring when it places its quarters.
int CellCoordinate(float value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

LightOverlay::LightOverlay() {
    WantUpdate();
    sortingLayerName = "Foreground";
}

LightOverlay::~LightOverlay() {
    // The callbacks capture a bare `this`, so they must be cut off before the object goes.
    subscriptions_.Dispose();
}

void LightOverlay::Fields(engine::FieldVisitor& v) {
    WorldDrawable::Fields(v);
    v.Field("lightItems", lightItems);
    v.Field("playerLightRadius", playerLightRadius);
    v.Field("playerLight", playerLight);
    v.Field("nightDaylight", nightDaylight);
    v.Field("maxDarkness", maxDarkness);
    v.Field("maxIncrementalChanges", maxIncrementalChanges);
}

void LightOverlay::Awake() {
    engine::WorldDrawable::Awake();
    subscriptions_.Add(BaseBlock::Changes().Subscribe(
        [this](const BlockChange& change) { OnBlockChange(change); }));
}

void LightOverlay::OnDestroy() {
    subscriptions_.Dispose();
    engine::WorldDrawable::OnDestroy();
}

// Retried by Update until the launcher has finished loading. Once gameService_ is set the first
// test returns early, so the state subscription is made only once.
bool LightOverlay::Ready() {
    if (gameService_) {
        return true;
    }
    GameLanuncher* launcher = GameLanuncher::Ins();
    if (!launcher || !launcher->allProgramLoadDone) {
        return false;
    }
    gameService_ = launcher->GetService<GameService>();
    itemService_ = launcher->GetService<ItemService>();
    mapManager_ = launcher->GetManager<MapManager>();
    backGroup_ = launcher->GetManager<BackGroupManager>();
    playerManager_ = launcher->GetManager<PlayerManager>();
    if (gameService_) {
        subscriptions_.Add(gameService_->SubOnGameStateChange().Subscribe(
            [this](const eGameState&) { needsRebuild_ = true; }));
    }
    return gameService_ != nullptr;
}

void LightOverlay::Update() {
    if (!Ready()) {
        return;
    }
    playing_ = !gameService_->IsNotStarted();
    if (!playing_) {
        return;
    }
    MapManager* map = mapManager_.Get();
    engine::GameObject* root = map ? map->mapRoot.Get() : nullptr;
    // A store's cells are compared one by one: most changes there are chunks coming and going,
    // which leave every cell as it was.
    if (needsRebuild_ || root != builtFrom_.Get() ||
        (!streamer_ && pending_.size() > static_cast<size_t>(maxIncrementalChanges))) {
        Rebuild();
        return;
    }
    // Undoes Key: x sits in the upper 32 bits and y in the lower. The cast through int32_t brings
    // back the sign of y, so 0xfffffffd reads as -3.
    for (int64_t key : pending_) {
        int x = static_cast<int>(key >> 32);
        int y = static_cast<int>(static_cast<int32_t>(key & 0xffffffff));
        if (!map_.Contains(x, y)) {
            // A change outside the grid needs new bounds. Rebuild empties pending_, the vector
            // being walked here, so the loop must be left at once.
            Rebuild();
            return;
        }
        RefreshCell(x, y);
    }
    pending_.clear();
}

bool LightOverlay::GivesLight(int itemID) const {
    return std::find(lightItems.begin(), lightItems.end(), itemID) != lightItems.end();
}

// Giving light is tested first, so a listed item counts as an emitter whether or not it collides.
uint16_t& LightOverlay::SlotOf(Counts& counts, const ItemConfig& config) const {
    return GivesLight(config.ID)    ? counts.emitter
           : config.IsCollider == 0 ? counts.seeThrough
                                    : counts.solid;
}

void LightOverlay::Count(const BlockChange& change, int delta) {
    Counts& counts =
        counts_[Key(CellCoordinate(change.position.x), CellCoordinate(change.position.y))];
    uint16_t& slot = SlotOf(counts, change.config);
    // The slot stops at zero, so a removal that was never counted cannot wrap the unsigned value
    // round to 65535. An entry whose counts are all zero stays in the map and reads as Open.
    slot = static_cast<uint16_t>(std::max(0, slot + delta));
}

void LightOverlay::OnBlockChange(const BlockChange& change) {
    // A rebuild is coming and will count what is there by then.
    if (needsRebuild_) {
        return;
    }
    // The store is brought up to date by the streamer, which may hear of the change after us:
    // the cell is read from it at the next update.
    if (!streamer_) {
        Count(change, change.placed ? 1 : -1);
    }
    pending_.push_back(Key(CellCoordinate(change.position.x), CellCoordinate(change.position.y)));
}

// Several blocks may share a cell, and the strongest kind decides: emitter, then solid, then
// see-through. Because they are counted, taking away one of two solid blocks leaves the cell
// Solid.
LightMap::Cell LightOverlay::CellOf(const Counts& counts) const {
    if (counts.emitter > 0) {
        return LightMap::Cell::Emitter;
    }
    if (counts.solid > 0) {
        return LightMap::Cell::Solid;
    }
    return counts.seeThrough > 0 ? LightMap::Cell::SeeThrough : LightMap::Cell::Open;
}

LightMap::Cell LightOverlay::CellOfItem(int itemID) {
    if (itemID < 0) {
        return LightMap::Cell::Open;
    }
    if (static_cast<size_t>(itemID) >= itemCells_.size()) {
        // -1 marks an id not looked up yet; the Cell values start at 0, so they cannot be mistaken
        // for it. An id without a config is remembered as Open until the next Rebuild clears the
        // table.
        itemCells_.resize(static_cast<size_t>(itemID) + 1, -1);
    }
    int8_t& known = itemCells_[static_cast<size_t>(itemID)];
    if (known < 0) {
        const ItemConfig* config = itemService_ ? itemService_->GetItemConfig(itemID) : nullptr;
        Counts counts;
        if (config) {
            SlotOf(counts, *config) = 1;
        }
        known = static_cast<int8_t>(CellOf(counts));
    }
    return static_cast<LightMap::Cell>(known);
}

void LightOverlay::RefreshCell(int x, int y) {
    if (const ChunkStreamer* streamer = streamer_.Get()) {
        std::optional<int> id = streamer->store().Get(x, y);
        // SetCell returns early when the cell is unchanged, so duplicate keys in pending_ and
        // chunks that merely come or go cost one comparison each.
        map_.SetCell(x, y, id ? CellOfItem(*id) : LightMap::Cell::Open);
        return;
    }
    auto found = counts_.find(Key(x, y));
    map_.SetCell(x, y, found == counts_.end() ? LightMap::Cell::Open : CellOf(found->second));
}

void LightOverlay::CountTree(engine::GameObject* object, int& minX, int& minY, int& maxX,
                             int& maxY) {
    for (engine::GameObject* child : object->children()) {
        if (!child->activeSelf()) {
            // An inactive object hides its whole subtree, so none of the blocks below it are
            // counted either.
            continue;
        }
        if (BaseBlock* block = child->GetComponent<BaseBlock>(); block && block->active) {
            Count({child->position(), block->itemConfig, true}, 1);
            int x = CellCoordinate(child->position().x);
            int y = CellCoordinate(child->position().y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        // Structures keep their blocks as children.
        CountTree(child, minX, minY, maxX, maxY);
    }
}

void LightOverlay::Rebuild() {
    needsRebuild_ = false;
    pending_.clear();
    // CountTree adds to whatever counts are there, so old ones must go first or each block would
    // be counted twice.
    counts_.clear();
    MapManager* map = mapManager_.Get();
    engine::GameObject* root = map ? map->mapRoot.Get() : nullptr;
    // Remembered even when null, so a missing world is not rebuilt on every update.
    builtFrom_ = root;
    ChunkStreamer* streamer = map && root ? map->GetChunkStreamer() : nullptr;
    streamer_ = streamer && streamer->gameObject() == root ? streamer : nullptr;
    // Cell kinds are looked up afresh after this, so a changed lightItems list takes effect with a
    // rebuild.
    itemCells_.clear();
    if (streamer_) {
        RebuildFromStore(streamer_->store());
        return;
    }
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    if (root) {
        CountTree(root, minX, minY, maxX, maxY);
    }
    // The bounds start inverted and only a counted block sets them right, so this holds exactly
    // when no block was found. The grid of width 0 then makes Draw return early.
    if (minX > maxX) {
        map_.Reset(0, 0, 0, 0);
        return;
    }
    // Blocks from x 0 to 99 and y 0 to 19 give a grid starting at (-8, -4), 116 wide and 48 high.
    map_.Reset(minX - kSideRoom, minY - kRoomBelow, maxX - minX + 1 + 2 * kSideRoom,
               maxY - minY + 1 + kRoomBelow + kRoomAbove);
    // PutCell leaves the light alone, so the grid is filled first and the light spread once,
    // instead of being updated for every block.
    for (const auto& [key, counts] : counts_) {
        map_.PutCell(static_cast<int>(key >> 32), static_cast<int>(static_cast<int32_t>(key)),
                     CellOf(counts));
    }
    map_.Rebuild();
}

// Walks the store twice: the grid cannot be sized, nor a cell put into it, before the bounds of
// all blocks are known.
void LightOverlay::RebuildFromStore(const BlockStore& store) {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    store.ForEach([&](int x, int y, int) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    });
    if (minX > maxX) {
        map_.Reset(0, 0, 0, 0);
        return;
    }
    map_.Reset(minX - kSideRoom, minY - kRoomBelow, maxX - minX + 1 + 2 * kSideRoom,
               maxY - minY + 1 + kRoomBelow + kRoomAbove);
    store.ForEach([&](int x, int y, int id) { map_.PutCell(x, y, CellOfItem(id)); });
    map_.Rebuild();
}

float LightOverlay::Daylight() const {
    if (!gameService_ || !gameService_->isSandBox || !backGroup_) {
        return 1.0f;
    }
    float hour = backGroup_->GetThatDayTime();
    float day = 1.0f;
    if (hour < kDawnStart || hour > kDuskEnd) {
        day = 0.0f;
    } else if (hour < kDawnEnd) {
        // At 6.75 the ramp stands at 0.5, which with nightDaylight at 0.15 gives 0.575. Dusk
        // mirrors it at 17.25.
        day = (hour - kDawnStart) / (kDawnEnd - kDawnStart);
    } else if (hour > kDuskStart) {
        day = 1.0f - (hour - kDuskStart) / (kDuskEnd - kDuskStart);
    }
    return engine::Lerp(nightDaylight, 1.0f, day);
}

float LightOverlay::LightAt(int x, int y) const {
    // Beside the grid the edge columns carry on, so the world's rim is not cut off in black.
    int cx = map_.width() > 0 ? std::clamp(x, map_.minX(), map_.minX() + map_.width() - 1) : x;
    float light = std::max(static_cast<float>(map_.SkyAt(cx, y)) * Daylight(),
                           static_cast<float>(map_.BlockAt(cx, y)));
    if (PlayerManager* manager = playerManager_.Get()) {
        if (Player* player = manager->GetPlayer()) {
            engine::Vector3 at = player->gameObject()->position();
            engine::Vector2 away{static_cast<float>(x) - at.x,
                                 static_cast<float>(y) - (at.y + kPlayerGlowUp)};
            // The glow falls off in a straight line: with light 10 and radius 5, a cell 2.5 away
            // gets 5. Beyond the radius it turns negative and loses to the other light in the max.
            // The floor of 0.01 avoids dividing by zero.
            float glow = static_cast<float>(playerLight) *
                         (1.0f - away.Length() / std::max(playerLightRadius, 0.01f));
            light = std::max(light, glow);
        }
    }
    return engine::Clamp(light, 0.0f, kMaxLight);
}

void LightOverlay::Draw(engine::WorldPainter& painter) {
    if (!playing_ || map_.width() == 0) {
        return;
    }
    engine::Vector2 pixel = painter.SpriteSize("Square");
    if (pixel.x <= 0.0f) {
        return;
    }
    const engine::Rect view = painter.view();
    // The extra cell on each side is only read as a neighbour. The drawing loops run from 1 to w -
    // 2 and h - 2, so x + dx and y + dy stay inside shade_.
    const int x0 = static_cast<int>(std::floor(view.x)) - 1;
    const int y0 = static_cast<int>(std::floor(view.y)) - 1;
    const int x1 = static_cast<int>(std::ceil(view.x + view.width)) + 1;
    const int y1 = static_cast<int>(std::ceil(view.y + view.height)) + 1;
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    shade_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            shade_[static_cast<size_t>(y * w + x)] = LightAt(x0 + x, y0 + y);
        }
    }
    auto at = [&](int x, int y) { return shade_[static_cast<size_t>(y * w + x)]; };
    // Each cell is drawn as four quarters, each lit 9:3:3:1 from its cell and the three
    // neighbours it faces: bilinear light across the cell corners.
    const float quarter = 0.5f / pixel.x;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            for (int q = 0; q < 4; ++q) {
                // Bit 0 of q picks left or right and bit 1 below or above, so q = 0 is the
                // lower-left quarter and q = 3 the upper-right.
                int dx = (q & 1) ? 1 : -1;
                int dy = (q & 2) ? 1 : -1;
                // A cell of 8 with 4 at both sides and 0 at the corner gives (72 + 12 + 12 + 0) /
                // 16 = 6.
                float light = (9.0f * at(x, y) + 3.0f * at(x + dx, y) + 3.0f * at(x, y + dy) +
                               at(x + dx, y + dy)) /
                              16.0f;
                // LightAt keeps light within 0 to kMaxLight, so the base of the power is never
                // negative. Half light, 7.5, gives a shade of about 0.33 at the default
                // maxDarkness.
                float dark = maxDarkness * std::pow(1.0f - light / kMaxLight, 1.5f);
                // A shade below one step of an 8-bit colour channel would hardly show, so fully
                // lit quarters cost no draw call.
                if (dark < 1.0f / 255.0f) {
                    continue;
                }
                engine::Vector2 centre{static_cast<float>(x0 + x) + 0.25f * static_cast<float>(dx),
                                       static_cast<float>(y0 + y) + 0.25f * static_cast<float>(dy)};
                painter.DrawSprite("Square", engine::Affine2::TRS(centre, 0.0f, {quarter, quarter}),
                                   {0.0f, 0.0f, 0.0f, dark});
            }
        }
    }
}
