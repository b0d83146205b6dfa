// Every sprite of the game packed into one RGBA image, so a frame draws from a single texture.
// Sprites are placed on shelves (tallest first) with a one-pixel border copied from their own
// edge pixels, so sampling at a sprite's edge never picks up a neighbour. The packed image is
// kept, so a renderer that is created again (a resized offscreen target) gets the same texture.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/SpriteArt.hpp"

namespace engine {

struct AtlasSprite {
    SDL_Rect source{};
    // In sprite pixels from the left and from the bottom edge.
    Vector2 pivot;
    // Every pixel of the sprite is `flatColor`: it can be painted as a filled rectangle.
    bool flat = false;
    SDL_Color flatColor{};
    // Top to bottom, when each row is of one opaque colour (a sky's gradient): it can be
    // painted as a filled rectangle per row, however large it is drawn. Else empty.
    std::vector<SDL_Color> rowColours;
};

class SpriteAtlas {
  public:
    static constexpr float kPixelsPerUnit = 16.0f;

    // Null with the reason when the sprites do not fit the largest texture or a name repeats.
    static std::unique_ptr<SpriteAtlas> Build(const std::vector<SpriteImage>& images,
                                              std::string& error, int maxSide = 4096);
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    const AtlasSprite* Find(std::string_view name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : &it->second;
    }
    size_t size() const { return sprites_.size(); }
    const SDL_Surface* image() const { return image_; }
    // The sprite's pixels scaled to `width` x `height` by nearest neighbour (mirrored as asked),
    // as the software renderer scales; the caller frees it. Null when SDL cannot make it.
    SDL_Surface* ScaledCopy(const SDL_Rect& source, int width, int height, bool flipX,
                            bool flipY) const;
    // A texture of the packed image for `renderer`: alpha blended, nearest-neighbour sampled.
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, std::string& error) const;

  private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    SpriteAtlas() = default;

    SDL_Surface* image_ = nullptr;
    std::unordered_map<std::string, AtlasSprite, NameHash, std::equal_to<>> sprites_;
};

}  // namespace engine
