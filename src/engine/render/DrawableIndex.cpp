/*
 * Files drawables so that a frame can gather those near the camera without walking the scene.
 * KeyOf picks a chunk from the object's position, or the far-reaching bucket, and Insert and Erase
 * keep chunks_ in step with the key and slot stored in the drawable itself. Add, Remove and Moved
 * work through them, so taking a world drawable out needs no search. Visit then collects the
 * chunks around a view.
 */
#include "engine/render/DrawableIndex.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Drawable.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

// A sprite of ordinary art at this world scale still ends within a chunk of its object.
constexpr float kMaxBoundedScale = 4.0f;

// Rounds down rather than toward zero: -0.5 lands in chunk -1, where a plain cast would put it in
// chunk 0 together with 0.5.
int32_t ChunkOf(float v) {
    return static_cast<int32_t>(std::floor(v / DrawableIndex::kChunkSize));
}

// The cast to 32 unsigned bits stops a negative cy from spreading its sign over the upper half:
// Key(0, -1) is 0x00000000FFFFFFFF.
uint64_t Key(int32_t cx, int32_t cy) {
    return static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32 | static_cast<uint32_t>(cy);
}

}  // namespace

uint64_t DrawableIndex::KeyOf(const WorldDrawable* drawable) const {
    const GameObject* go = drawable->gameObject();
    Vector2 scale = go->lossyScale();
    if (!drawable->StaysNearItsObject() || std::fabs(scale.x) > kMaxBoundedScale ||
        std::fabs(scale.y) > kMaxBoundedScale) {
        return kFarReaching;
    }
    Vector3 at = go->position();
    return Key(ChunkOf(at.x), ChunkOf(at.y));
}

void DrawableIndex::Insert(WorldDrawable* drawable, uint64_t key) {
    std::vector<WorldDrawable*>& chunk = chunks_[key];
    drawable->indexKey_ = key;
    drawable->indexSlot_ = chunk.size();
    chunk.push_back(drawable);
}

void DrawableIndex::Erase(WorldDrawable* drawable) {
    auto it = chunks_.find(drawable->indexKey_);
    if (it == chunks_.end()) {
        return;
    }
    std::vector<WorldDrawable*>& chunk = it->second;
    size_t slot = drawable->indexSlot_;
    if (slot >= chunk.size() || chunk[slot] != drawable) {
        return;
    }
    // The last entry fills the gap and learns its new slot before the pop: erasing a from [a, b,
    // c] leaves [c, b] with c at slot 0.
    chunk[slot] = chunk.back();
    chunk[slot]->indexSlot_ = slot;
    chunk.pop_back();
    if (chunk.empty()) {
        chunks_.erase(it);
    }
}

void DrawableIndex::Add(WorldDrawable* drawable) {
    if (drawable->indexed_ || !drawable->gameObject()) {
        return;
    }
    drawable->indexed_ = true;
    drawable->sequence_ = nextSequence_++;
    Insert(drawable, KeyOf(drawable));
    ++worldCount_;
}

void DrawableIndex::Remove(WorldDrawable* drawable) {
    if (!drawable->indexed_) {
        return;
    }
    Erase(drawable);
    drawable->indexed_ = false;
    --worldCount_;
}

// Changes only the chunk; sequence_ stays, so a move does not alter the order among equals.
void DrawableIndex::Moved(WorldDrawable* drawable) {
    if (!drawable->indexed_) {
        return;
    }
    uint64_t key = KeyOf(drawable);
    if (key != drawable->indexKey_) {
        Erase(drawable);
        Insert(drawable, key);
    }
}

void DrawableIndex::Add(ScreenDrawable* drawable) {
    if (std::find(screens_.begin(), screens_.end(), drawable) == screens_.end()) {
        screens_.push_back(drawable);
    }
}

void DrawableIndex::Remove(ScreenDrawable* drawable) {
    std::erase(screens_, drawable);
}

void DrawableIndex::Visit(const Rect& view, std::vector<WorldDrawable*>& out) const {
    auto take = [&](uint64_t key) {
        if (auto it = chunks_.find(key); it != chunks_.end()) {
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
    };
    take(kFarReaching);
    // One chunk more on every side: a sprite may hang over from its object's chunk.
    int32_t x0 = ChunkOf(view.x) - 1;
    int32_t x1 = ChunkOf(view.x + view.width) + 1;
    int32_t y0 = ChunkOf(view.y) - 1;
    int32_t y1 = ChunkOf(view.y + view.height) + 1;
    // A 32 by 16 view at the origin spans chunks -1..3 by -1..2, which is 20 lookups; with fewer
    // than 20 chunks, walking the map is cheaper.
    if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(chunks_.size())) {
        // Zoomed out past the world: every chunk is on screen anyway.
        for (const auto& [key, chunk] : chunks_) {
            if (key != kFarReaching) {
                out.insert(out.end(), chunk.begin(), chunk.end());
            }
        }
        return;
    }
    for (int32_t cx = x0; cx <= x1; ++cx) {
        for (int32_t cy = y0; cy <= y1; ++cy) {
            take(Key(cx, cy));
        }
    }
}

}  // namespace engine
