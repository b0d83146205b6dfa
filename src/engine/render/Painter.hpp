// The seam between what is drawn and the renderer that draws it. Scene components describe
// themselves to a painter each frame; the renderer implements the painters over SDL (a window
// or an offscreen surface). World drawing is in world units through the main camera; UI
// drawing is in screen pixels with the origin at the lower-left corner, as input reports them.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

struct Rect {
    float x = 0.0f;  // left
    float y = 0.0f;  // bottom
    float width = 0.0f;
    float height = 0.0f;

    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    bool Overlaps(const Rect& o) const {
        return x <= o.x + o.width && o.x <= x + width && y <= o.y + o.height && o.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class WorldPainter {
  public:
    virtual ~WorldPainter() = default;
    // A sprite of the atlas placed by `transform`: the sprite's pivot sits at the transform's
    // origin, one world unit is 16 sprite pixels, a negative scale mirrors it. Unknown sprite
    // names draw nothing.
    virtual void DrawSprite(std::string_view sprite, const Affine2& transform, Color color) = 0;
    // The sprite's size in world units, {0, 0} when the atlas has no such sprite.
    virtual Vector2 SpriteSize(std::string_view sprite) const = 0;
    // The part of the world the camera shows; drawables outside it may be skipped.
    virtual Rect view() const = 0;
    // Darkens the world by a grid of shades, one per unit cell: `shade` holds `width` x
    // `height` bytes (0 none, 255 black), rows from the bottom; the cell (x0 + i, y0 + j) is
    // centred on that world point. The darkness runs smoothly from one cell centre to the next.
    virtual void DrawShade(int x0, int y0, int width, int height, const uint8_t* shade) = 0;
};

class UiPainter {
  public:
    virtual ~UiPainter() = default;
    // An image stretched over `rect`; an empty sprite name fills the rectangle with the colour.
    // `fillAmount` (0..1) shows that fraction of the image from its left edge.
    virtual void DrawImage(std::string_view sprite, const Rect& rect, Color color,
                           float fillAmount) = 0;
    virtual void DrawText(std::string_view text, int fontSize, Color color, TextAnchor alignment,
                          const Rect& rect) = 0;
    // Clips what follows to `rect` (intersected with the clip in force) until the matching pop.
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PopClip() = 0;
    // World sprites shown inside the interface (a figure in a window) are painted through this
    // painter, whose world units are screen pixels; null where sprites cannot be drawn.
    virtual WorldPainter* InterfaceSprites() { return nullptr; }
};

}  // namespace engine
