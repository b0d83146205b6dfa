/*
 * Reads an icon layout from JSON and paints it into an RGBA image in two stages. DrawAppIcon
 * blends the named sprites in list order onto a transparent canvas of the layout's own size, then
 * Resample brings that canvas to the requested size. Blending before scaling means overlaps are
 * settled once, in sprite pixels, whatever the final size.
 */
#include "engine/render/AppIcon.hpp"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Straight-alpha "over": `src` drawn on top of `dst`.
void Blend(uint8_t* dst, const uint8_t* src) {
    const int srcAlpha = src[3];
    // Leaving early also keeps outAlpha above zero for the division below.
    if (srcAlpha == 0) {
        return;
    }
    // What still shows of dst through src. Source alpha 128 over an opaque pixel leaves 127, so
    // outAlpha is 255, and colours 200 over 100 come out as 150.
    const int dstAlpha = dst[3] * (255 - srcAlpha) / 255;
    const int outAlpha = srcAlpha + dstAlpha;
    for (int c = 0; c < 3; ++c) {
        dst[c] = static_cast<uint8_t>((src[c] * srcAlpha + dst[c] * dstAlpha) / outAlpha);
    }
    dst[3] = static_cast<uint8_t>(outAlpha);
}

// Each target pixel averages the canvas pixels it covers (at least one), weighted by alpha so
// transparent pixels lend no colour.
SpriteImage Resample(const std::vector<uint8_t>& canvas, int canvasSize, int size) {
    SpriteImage out;
    out.width = size;
    out.height = size;
    out.pixels.assign(static_cast<size_t>(size) * size * 4, 0);
    // The canvas range [from, to) behind target index i. From 32 to 16 pixels, index 3 covers 6 to
    // 8. From 32 to 64, index 4 would cover 2 to 2, and the max widens it to 2 to 3, so no range
    // is empty.
    auto span = [&](int i) {
        int from = i * canvasSize / size;
        int to = std::max(from + 1, (i + 1) * canvasSize / size);
        return std::pair{from, to};
    };
    for (int y = 0; y < size; ++y) {
        auto [y0, y1] = span(y);
        for (int x = 0; x < size; ++x) {
            auto [x0, x1] = span(x);
            std::array<long, 4> sum{};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &canvas[(static_cast<size_t>(sy) * canvasSize + sx) * 4];
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += p[c] * p[3];
                    }
                    sum[3] += p[3];
                }
            }
            uint8_t* q = &out.pixels[(static_cast<size_t>(y) * size + x) * 4];
            const long count = static_cast<long>(y1 - y0) * (x1 - x0);
            // Colour is divided by the alpha sum but alpha by the pixel count. One opaque red
            // pixel among three clear ones stays full red, 65025 / 255 = 255, with alpha 255 / 4 =
            // 63.
            if (sum[3] > 0) {
                for (int c = 0; c < 3; ++c) {
                    q[c] = static_cast<uint8_t>(sum[c] / sum[3]);
                }
            }
            q[3] = static_cast<uint8_t>(sum[3] / count);
        }
    }
    return out;
}

}  // namespace

bool IconLayout::FromJson(const Json& doc, IconLayout& out, std::string& error) {
    // Clears any earlier layout; after a failure `out` may still hold the sprites read before the
    // bad entry.
    out = {};
    if (!doc.is_object() || !doc.contains("canvas") || !doc["canvas"].is_number_integer() ||
        !doc.contains("sprites") || !doc["sprites"].is_array()) {
        error = "the icon needs a whole number \"canvas\" and a list of \"sprites\"";
        return false;
    }
    // Zero or less is accepted here, but makes the layout empty(), which DrawAppIcon turns down.
    out.canvas = doc["canvas"].get<int>();
    for (const Json& placed : doc["sprites"]) {
        if (!placed.is_object() || !placed.contains("sprite") || !placed["sprite"].is_string()) {
            error = "an icon sprite needs a \"sprite\" name: " + placed.dump();
            return false;
        }
        out.sprites.push_back(
            {placed["sprite"].get<std::string>(), placed.value("x", 0), placed.value("y", 0)});
    }
    return true;
}

bool DrawAppIcon(const IconLayout& layout, const std::vector<SpriteImage>& art, int size,
                 SpriteImage& out, std::string& error) {
    if (layout.empty() || size <= 0) {
        error = "no icon is laid out";
        return false;
    }
    const int n = layout.canvas;
    std::vector<uint8_t> canvas(static_cast<size_t>(n) * n * 4, 0);
    for (const IconSprite& placed : layout.sprites) {
        auto image = std::find_if(art.begin(), art.end(),
                                  [&](const SpriteImage& s) { return s.name == placed.sprite; });
        if (image == art.end()) {
            error = "the icon's sprite '" + placed.sprite + "' is not in the art";
            return false;
        }
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const int cx = placed.x + x;
                const int cy = placed.y + y;
                // Sprites may hang over the edge: one placed at x = -3 loses its first three
                // columns.
                if (cx < 0 || cy < 0 || cx >= n || cy >= n) {
                    continue;
                }
                Blend(&canvas[(static_cast<size_t>(cy) * n + cx) * 4],
                      &image->pixels[(static_cast<size_t>(y) * image->width + x) * 4]);
            }
        }
    }
    // `out` is written only here, so a failed call leaves the caller's image untouched.
    out = Resample(canvas, n, size);
    out.name = "AppIcon";
    return true;
}

}  // namespace engine
