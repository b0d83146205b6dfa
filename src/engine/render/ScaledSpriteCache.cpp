/*
 * Keeps textures of atlas sprites already scaled and flipped, so that a repeated size is not
 * scaled again. Get looks in entries_, makes what is missing and lets Trim drop the least recently
 * used ones beyond the byte budget. entries_, ages_ and bytes_ describe the same set and must
 * change together.
 */
#include "engine/render/ScaledSpriteCache.hpp"

namespace engine {
namespace {

// Steps by pitch, since rows may be padded; one pixel short of full alpha is enough to answer
// false.
bool Opaque(const SDL_Surface* s) {
    const uint32_t alpha = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & alpha) != alpha) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

size_t ScaledSpriteCache::KeyHash::operator()(const Key& k) const {
    size_t h = 14695981039346656037ull;
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, static_cast<int>(k.flip)}) {
        h = (h ^ static_cast<size_t>(static_cast<uint32_t>(v))) * 1099511628211ull;
    }
    return h;
}

ScaledSpriteCache::~ScaledSpriteCache() {
    Clear();
}

// Textures belong to the renderer that made them, so call this while the old one still exists.
void ScaledSpriteCache::SetRenderer(SDL_Renderer* renderer) {
    Clear();
    renderer_ = renderer;
}

void ScaledSpriteCache::Clear() {
    for (auto& [key, entry] : entries_) {
        SDL_DestroyTexture(entry.sprite.texture);
    }
    entries_.clear();
    ages_.clear();
    bytes_ = 0;
}

ScaledSprite ScaledSpriteCache::Get(const SpriteAtlas& atlas, const SDL_Rect& source, int width,
                                    int height, bool flipX, bool flipY) {
    Key key{source.x,
            source.y,
            source.w,
            source.h,
            width,
            height,
            static_cast<uint8_t>((flipX ? 1 : 0) | (flipY ? 2 : 0))};
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Splicing moves the node to the front without invalidating iterators, so the stored age
        // stays good.
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.sprite;
    }
    if (!renderer_ || width <= 0 || height <= 0) {
        return {};
    }
    SDL_Surface* scaled = atlas.ScaledCopy(source, width, height, flipX, flipY);
    if (!scaled) {
        return {};
    }
    ScaledSprite sprite{SDL_CreateTextureFromSurface(renderer_, scaled), Opaque(scaled)};
    SDL_FreeSurface(scaled);
    if (!sprite.texture) {
        return {};
    }
    // Failures return before this point and are not stored, so the next call tries again.
    ++scaleCount_;
    ages_.push_front(key);
    Entry entry{sprite, static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
                ages_.begin()};
    bytes_ += entry.bytes;
    entries_.emplace(key, entry);
    Trim();
    return sprite;
}

// Drops from the back, the longest unused. With a budget of 10000 bytes, a third 32 by 32 sprite
// of 4096 bytes makes 12288, and dropping one leaves 8192. A texture returned earlier can be
// destroyed here.
void ScaledSpriteCache::Trim() {
    // The entry just made stays, however large.
    while (bytes_ > byteBudget_ && ages_.size() > 1) {
        auto it = entries_.find(ages_.back());
        bytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.sprite.texture);
        entries_.erase(it);
        ages_.pop_back();
    }
}

}  // namespace engine
