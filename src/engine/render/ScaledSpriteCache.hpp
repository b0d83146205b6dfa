// Sprites scaled to the size they are drawn at, kept as textures of one renderer. The software
// renderer scales and blends in one slow pass per pixel; a sprite scaled once and then copied
// pixel for pixel costs a plain copy (opaque art) or a blend without scaling. An entry is made
// per (sprite, drawn size, mirroring); tints are applied when it is copied, so a flash or a
// fade makes no new entry. A resize makes new sizes, and the entries no frame uses any more are
// dropped, the one used longest ago first, once the cache holds more than its byte budget.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "engine/render/SpriteAtlas.hpp"

namespace engine {

struct ScaledSprite {
    SDL_Texture* texture = nullptr;
    // No pixel lets the background through.
    bool opaque = false;
};

class ScaledSpriteCache {
  public:
    explicit ScaledSpriteCache(size_t byteBudget) : byteBudget_(byteBudget) {}
    ~ScaledSpriteCache();
    ScaledSpriteCache(const ScaledSpriteCache&) = delete;
    ScaledSpriteCache& operator=(const ScaledSpriteCache&) = delete;

    // Textures made from now on belong to `renderer`; the ones made before are dropped.
    void SetRenderer(SDL_Renderer* renderer);
    // `source` of the atlas at `width` x `height` pixels; an empty entry when SDL fails.
    ScaledSprite Get(const SpriteAtlas& atlas, const SDL_Rect& source, int width, int height,
                     bool flipX, bool flipY);

    size_t size() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }
    // Scaled copies made since the cache was made; the rest of the calls were hits.
    long scaleCount() const { return scaleCount_; }

  private:
    struct Key {
        int x, y, w, h, width, height;
        uint8_t flip;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        ScaledSprite sprite;
        size_t bytes = 0;
        std::list<Key>::iterator age;
    };

    void Clear();
    void Trim();

    size_t byteBudget_;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    // Keys, most recently used first.
    std::list<Key> ages_;
    size_t bytes_ = 0;
    long scaleCount_ = 0;
};

}  // namespace engine
