// Both painters over one SDL renderer. World sprites go through the camera's view (centre and
// pixels per unit fixed for the frame by BeginWorld); UI drawing is in screen pixels. The
// engine's screen y grows upwards from the lower-left corner and SDL's downwards from the
// top-left one: ToSdlY is the only place that turns one into the other. Sprites whose bounds
// miss the view are counted and skipped. Sprites of one colour are painted as filled
// rectangles. The software renderer copies sprites already scaled to their drawn size
// (ScaledSpriteCache); the GPU scales as it samples.
//
// World pixels lie on one grid: a world point's column is shiftX_ + round(x * ppu) and its
// SDL row flipY_ - round(y * ppu), with whole-pixel shifts. So a picture of a chunk drawn once
// (BeginTile) and copied later matches, pixel for pixel, drawing its sprites one by one, however
// the camera has moved since.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/render/Painter.hpp"
#include "engine/render/ScaledSpriteCache.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/TextCache.hpp"

namespace engine {

struct RenderStats {
    int spritesDrawn = 0;
    int spritesCulled = 0;
    int screenDrawables = 0;
};

class SdlPainter final : public WorldPainter, public UiPainter {
  public:
    SdlPainter(const SpriteAtlas& atlas, TextCache* text)
        : atlas_(atlas), text_(text), scaled_(kScaledBudget) {}
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Room for the scaled sprites of a few full screens at 1280x720.
    static constexpr size_t kScaledBudget = size_t{48} << 20;

    // A new target (renderer, atlas texture and its size in pixels). The textures the painter
    // made for another renderer are dropped: call it with a null renderer before destroying
    // the one it draws with.
    void SetTarget(SDL_Renderer* renderer, SDL_Texture* atlasTexture, int width, int height);
    // The software target's own pixels, when the painter may blend fills into them itself
    // (SDL's blended fill costs several times more); null for none. SetTarget forgets them.
    void SetPixels(SDL_Surface* pixels);
    // Starts a frame's world pass: the view centred on `centre`, `pixelsPerUnit` screen pixels
    // per world unit.
    void BeginWorld(Vector2 centre, float pixelsPerUnit);
    void BeginScreen();
    // Starts drawing into `target`, a picture whose top-left pixel is world pixel (left, top)
    // (round(x * ppu), round(y * ppu) of the world pass), showing `world`; EndTile goes back
    // to the screen's world pass.
    void BeginTile(SDL_Texture* target, int left, int top, const Rect& world);
    void EndTile();
    // Between these, sprites are not drawn but measured: the world pixels (x0, y0 bottom, x1,
    // y1 top, ends excluded) that they would cover; empty (x1 <= x0) when none.
    void BeginMeasure();
    SDL_Rect EndMeasure();
    // A picture made by BeginTile, placed where its world pixels are on the screen.
    void DrawTile(SDL_Texture* tile, int left, int top, int width, int height, bool opaque);
    const RenderStats& stats() const { return stats_; }
    const ScaledSpriteCache& scaledSprites() const { return scaled_; }
    void ResetStats() { stats_ = {}; }
    void CountScreenDrawable() { ++stats_.screenDrawables; }
    // Drawables the renderer left out for lying in chunks away from the view.
    void CountCulled(int count) { stats_.spritesCulled += count; }

    // WorldPainter
    void DrawSprite(std::string_view sprite, const Affine2& transform, Color color) override;
    Vector2 SpriteSize(std::string_view sprite) const override;
    Rect view() const override { return view_; }
    void DrawShade(int x0, int y0, int width, int height, const uint8_t* shade) override;

    // UiPainter
    void DrawImage(std::string_view sprite, const Rect& rect, Color color,
                   float fillAmount) override;
    void DrawText(std::string_view text, int fontSize, Color color, TextAnchor alignment,
                  const Rect& rect) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;
    WorldPainter* InterfaceSprites() override;

  private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    float ToSdlY(float screenY) const { return static_cast<float>(height_) - screenY; }
    SDL_FRect ToSdl(const Rect& screen) const {
        return {screen.x, ToSdlY(screen.y + screen.height), screen.width, screen.height};
    }
    // A world coordinate in world pixels, rounded to the grid: halves towards the screen's
    // right and its top row, as rounding the screen position itself would.
    int GridX(float world) const {
        return static_cast<int>(std::floor(static_cast<double>(world) * ppu_ + 0.5));
    }
    int GridY(float world) const {
        return -static_cast<int>(std::floor(-static_cast<double>(world) * ppu_ + 0.5));
    }
    // A world point in SDL's pixels, unrounded.
    SDL_FPoint WorldToSdl(Vector2 world) const {
        return {static_cast<float>(shiftX_ + static_cast<double>(world.x) * ppu_),
                static_cast<float>(flipY_ - static_cast<double>(world.y) * ppu_)};
    }
    const AtlasSprite* Lookup(std::string_view sprite);
    void Tint(SDL_Texture* texture, Color color);
    // The software path: `source` of the atlas scaled once to `dst`'s size, then copied.
    void CopyScaled(const SDL_Rect& source, const SDL_Rect& dst, Color color, bool flipX,
                    bool flipY);
    // A sprite of one colour, tinted, as a blended fill.
    void Fill(const AtlasSprite& sprite, Color color, const SDL_FRect& dst);
    // The same over whole pixels, into the target's pixels when the painter has them.
    void Fill(const AtlasSprite& sprite, Color color, const SDL_Rect& dst);
    void BlendInto(SDL_Surface* pixels, SDL_Rect area, SDL_Color color);
    // A sprite of one colour per row as a fill per row.
    void FillRows(const AtlasSprite& sprite, Color color, const SDL_Rect& dst, bool flipY);
    // The shade blended into the target's own pixels, smoothly between cell centres.
    void ShadePixels(int x0, int y0, int width, int height, const uint8_t* shade);
    // The target's pixels, when the painter may write into them now.
    SDL_Surface* OwnPixels() const { return tile_ ? nullptr : pixels_; }
    void ApplyClip();

    const SpriteAtlas& atlas_;
    TextCache* text_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlasTexture_ = nullptr;
    bool software_ = false;
    SDL_Surface* pixels_ = nullptr;
    ScaledSpriteCache scaled_;
    int width_ = 0;
    int height_ = 0;
    double ppu_ = 1.0;
    int shiftX_ = 0;
    int flipY_ = 0;
    Rect view_;
    // The world pass's grid and view while a tile is drawn.
    int screenShiftX_ = 0;
    int screenFlipY_ = 0;
    Rect screenView_;
    SDL_Texture* tile_ = nullptr;
    bool measuring_ = false;
    SDL_Rect measured_{};
    // The light's texture on renderers the painter does not shade itself.
    SDL_Texture* shadeTexture_ = nullptr;
    int shadeWidth_ = 0;
    int shadeHeight_ = 0;
    std::vector<uint32_t> shadePixels_;
    std::vector<int> shadeColumn_;
    std::vector<int> shadeRow_;
    RenderStats stats_;
    std::vector<SDL_Rect> clips_;
    std::unordered_set<std::string, StringHash, std::equal_to<>> reportedMissing_;
};

}  // namespace engine
