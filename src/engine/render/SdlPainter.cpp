/*
 * Draws world sprites, light and UI through one SDL renderer, choosing the cheapest way to put
 * each piece on the target. A frame goes through BeginWorld, which fixes the grid (ppu_, shiftX_,
 * flipY_) and view_ that sprite, tile and shade drawing read, then BeginScreen and the UI calls,
 * which work under the clip stack. BeginTile and BeginMeasure borrow that same state for a while,
 * and their End calls put it back. On a software target with its own pixels set, whole-pixel fills
 * and shade are written straight into memory, after a flush so that they land on top of what SDL
 * has queued. SetTarget must come before SetPixels, since it settles whether the renderer is a
 * software one and forgets earlier pixels.
 */
#include "engine/render/SdlPainter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.hpp"
#include "engine/render/SdlColor.hpp"

namespace engine {
namespace {

constexpr float kUnitsPerPixel = 1.0f / SpriteAtlas::kPixelsPerUnit;

// Rectangles that only touch count as not overlapping: the result is false and `out` has a zero
// side. `out` may be the same object as `a` or `b`, because all four edges are read before it is
// written; BlendInto and PushClip rely on that. Example: {0, 0, 10, 10} and {8, 8, 10, 10} give
// {8, 8, 2, 2}.
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    int x0 = std::max(a.x, b.x);
    int y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w);
    int y1 = std::min(a.y + a.h, b.y + b.h);
    out = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return out.w > 0 && out.h > 0;
}

}  // namespace

// The renderer and the atlas texture are borrowed, never destroyed here. A call with the same
// renderer, such as after a resize, keeps the scaled sprites and the shade texture.
void SdlPainter::SetTarget(SDL_Renderer* renderer, SDL_Texture* atlasTexture, int width,
                           int height) {
    // Textures belong to the renderer that made them, so they are let go before renderer_ moves on
    // to the new one.
    if (renderer != renderer_) {
        scaled_.SetRenderer(renderer);
        if (shadeTexture_) {
            SDL_DestroyTexture(shadeTexture_);
            shadeTexture_ = nullptr;
        }
    }
    renderer_ = renderer;
    pixels_ = nullptr;
    SDL_RendererInfo info{};
    // A null renderer, or one whose info can't be read, counts as not software.
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    atlasTexture_ = atlasTexture;
    width_ = width;
    height_ = height;
    clips_.clear();
}

// Both accepted formats are 32-bit words with red, green and blue in the same places, which
// BlendInto and ShadeRun depend on. Surfaces that need locking are refused because those methods
// write without a lock. A refused surface is no error: drawing then goes through SDL.
void SdlPainter::SetPixels(SDL_Surface* pixels) {
    // A window's pixels may come without alpha, whose byte is then not shown.
    bool usable = pixels && software_ &&
                  (pixels->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                   pixels->format->format == SDL_PIXELFORMAT_RGB888) &&
                  !SDL_MUSTLOCK(pixels);
    pixels_ = usable ? pixels : nullptr;
}

// The shade texture is the one texture held directly by the painter. SDL destroys a renderer's
// textures along with it, so after SetTarget with a null renderer there is nothing left here to
// destroy twice.
SdlPainter::~SdlPainter() {
    if (shadeTexture_) {
        SDL_DestroyTexture(shadeTexture_);
    }
}

void SdlPainter::BeginWorld(Vector2 centre, float pixelsPerUnit) {
    // ppu_ is set first because the shifts and the view below are computed from it. Zero or a
    // negative value becomes 1, which keeps the divisions by ppu_ finite.
    ppu_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0;
    // The camera's centre, to the nearest whole pixel of the grid.
    shiftX_ = static_cast<int>(std::floor(width_ * 0.5 - centre.x * ppu_ + 0.5));
    // Rows count downwards while world y counts upwards, hence the plus sign. Example: height 720,
    // centre.y 1 and 32 pixels per unit give 360 + 32 = 392, so world y 1 lands on row 392 - 32 =
    // 360, the middle.
    flipY_ = static_cast<int>(std::floor(height_ * 0.5 + centre.y * ppu_ + 0.5));
    float w = static_cast<float>(width_ / ppu_);
    float h = static_cast<float>(height_ / ppu_);
    view_ = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

// ppu_ is left alone, so the tile is drawn at the scale of the current world pass, and BeginWorld
// must have run before. There is one set of saved values, so tiles can't be nested.
void SdlPainter::BeginTile(SDL_Texture* target, int left, int top, const Rect& world) {
    screenShiftX_ = shiftX_;
    screenFlipY_ = flipY_;
    screenView_ = view_;
    // While tile_ is set, OwnPixels returns null, so fills go to the tile through SDL and not into
    // the window's pixels.
    tile_ = target;
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // Starting from transparent black leaves the pixels that no sprite covers see-through when the
    // tile is later blended.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // World pixel (left, top) becomes the tile's pixel (0, 0). With left = 64, world column 70
    // falls on tile column 6.
    shiftX_ = -left;
    flipY_ = top;
    view_ = world;
}

void SdlPainter::EndTile() {
    SDL_SetRenderTarget(renderer_, nullptr);
    tile_ = nullptr;
    shiftX_ = screenShiftX_;
    flipY_ = screenFlipY_;
    view_ = screenView_;
}

// Only view_ is replaced; the grid stays, so the measured pixels are those that drawing at this
// scale would cover. The view is saved in the same field that BeginTile uses, so measuring and
// tile drawing must not overlap.
void SdlPainter::BeginMeasure() {
    measuring_ = true;
    measured_ = {0, 0, 0, 0};
    // All of it is measured, in view or not: the picture is kept while the camera moves.
    screenView_ = view_;
    view_ = {-1e9f, -1e9f, 2e9f, 2e9f};
}

// The rectangle's w and h hold the right and top edges, not a size, so a caller takes the width as
// w - x and the height as h - y.
SDL_Rect SdlPainter::EndMeasure() {
    measuring_ = false;
    view_ = screenView_;
    return measured_;
}

void SdlPainter::DrawTile(SDL_Texture* tile, int left, int top, int width, int height,
                          bool opaque) {
    // Undoes the shift of BeginTile: world column p sits at p - left in the tile, and so comes out
    // at shiftX_ + p, just where DrawSprite would put it. With shiftX_ 560 and left 64 the tile
    // starts at column 624.
    SDL_Rect dst{shiftX_ + left, flipY_ - top, width, height};
    SDL_SetTextureBlendMode(tile, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, tile, nullptr, &dst);
}

// Clips left over from unbalanced PushClip calls are dropped, so the UI starts with the whole
// screen.
void SdlPainter::BeginScreen() {
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

WorldPainter* SdlPainter::InterfaceSprites() {
    // The world pass is over by the time the interface paints: its view can become the screen.
    BeginWorld({static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f}, 1.0f);
    // With the centre in mid-screen and a scale of 1, shiftX_ comes out as 0 and flipY_ as
    // height_, so one world unit is one screen pixel with y upwards. The world view is
    // overwritten, and world drawing needs a new BeginWorld afterwards.
    return this;
}

// A missing name is logged once and then remembered, since the same sprite is likely to be asked
// for again every frame. An empty name is not reported. Callers must handle null.
const AtlasSprite* SdlPainter::Lookup(std::string_view sprite) {
    const AtlasSprite* found = atlas_.Find(sprite);
    if (!found && !sprite.empty() && !reportedMissing_.contains(sprite)) {
        reportedMissing_.emplace(sprite);
        Log::Error("the atlas has no sprite '" + std::string(sprite) + "'");
    }
    return found;
}

// The modulation stays on the texture until it is set again. The atlas texture is shared by many
// sprites, so each copy from it has to be preceded by its own tint, white included.
void SdlPainter::Tint(SDL_Texture* texture, Color color) {
    SDL_SetTextureColorMod(texture, ChannelByte(color.r), ChannelByte(color.g),
                           ChannelByte(color.b));
    SDL_SetTextureAlphaMod(texture, ChannelByte(color.a));
}

void SdlPainter::CopyScaled(const SDL_Rect& source, const SDL_Rect& dst, Color color, bool flipX,
                            bool flipY) {
    // Any mirroring is already in the scaled picture, which is why a plain copy without flip flags
    // is enough below.
    ScaledSprite scaled = scaled_.Get(atlas_, source, dst.w, dst.h, flipX, flipY);
    if (!scaled.texture) {
        return;
    }
    Tint(scaled.texture, color);
    // Opaque art drawn opaque is a plain copy of rows.
    bool blend = !scaled.opaque || ChannelByte(color.a) < 255;
    SDL_SetTextureBlendMode(scaled.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, scaled.texture, nullptr, &dst);
}

namespace {

// The arithmetic of a tinted copy: each channel times its tint, in bytes.
SDL_Color Tinted(const AtlasSprite& sprite, Color color) {
    auto times = [](Uint8 channel, float tint) {
        // The product is formed as an int, so it can't overflow a byte before the division, which
        // rounds down: channel 200 with tint byte 128 gives 25600 / 255 = 100.
        return static_cast<Uint8>(channel * ChannelByte(tint) / 255);
    };
    const SDL_Color& c = sprite.flatColor;
    return {times(c.r, color.r), times(c.g, color.g), times(c.b, color.b), times(c.a, color.a)};
}

}  // namespace

void SdlPainter::Fill(const AtlasSprite& sprite, Color color, const SDL_FRect& dst) {
    SDL_Color c = Tinted(sprite, color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &dst);
}

void SdlPainter::Fill(const AtlasSprite& sprite, Color color, const SDL_Rect& dst) {
    // Direct writing is used only without clips, because BlendInto cuts to the surface's edges and
    // knows nothing of the clip stack.
    if (SDL_Surface* pixels = OwnPixels(); pixels && clips_.empty()) {
        // What SDL queued so far lies under this fill.
        SDL_RenderFlush(renderer_);
        BlendInto(pixels, dst, Tinted(sprite, color));
        return;
    }
    Fill(sprite, color,
         SDL_FRect{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                   static_cast<float>(dst.h)});
}

// Row 0 of the colours is the top one unless flipped. A horizontal flip needs no handling, since
// each row has a single colour.
void SdlPainter::FillRows(const AtlasSprite& sprite, Color color, const SDL_Rect& dst, bool flipY) {
    const int rows = static_cast<int>(sprite.rowColours.size());
    const bool opaque = ChannelByte(color.a) == 255;
    SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int top = dst.y;
    for (int r = 0; r < rows; ++r) {
        // Edges are computed from the whole height, not by adding up rounded row heights, so bands
        // leave no gaps and the last ends exactly at dst.y + dst.h. Example: 4 rows over 10 pixels
        // end at 3, 5, 8 and 10.
        const int bottom =
            dst.y + static_cast<int>(std::lround(static_cast<double>(dst.h) * (r + 1) / rows));
        // When there are more rows than pixels, some bands have no height and are left out: 4 rows
        // over 2 pixels draw only rows 0 and 2.
        if (bottom > top) {
            AtlasSprite row;
            row.flatColor = sprite.rowColours[static_cast<size_t>(flipY ? rows - 1 - r : r)];
            SDL_Color c = Tinted(row, color);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_Rect band{dst.x, top, dst.w, bottom - top};
            SDL_RenderFillRect(renderer_, &band);
        }
        top = bottom;
    }
}

// Writes straight into the surface, so the caller must have flushed the renderer first. The area
// is cut to the surface, and may lie partly or wholly outside it.
void SdlPainter::BlendInto(SDL_Surface* pixels, SDL_Rect area, SDL_Color color) {
    SDL_Rect whole{0, 0, pixels->w, pixels->h};
    if (color.a == 0 || !Intersect(area, whole, area)) {
        return;
    }
    // SDL's blend, in its integer steps, so the pixels come out as its own fill makes them:
    // below * (255 - alpha) / 255 + colour * alpha / 255 for each channel, with x / 255 taken
    // as (x + 1 + (x >> 8)) >> 8, which is exact for any product of two bytes.
    const uint32_t rest = 255u - color.a;
    // The colour's share is the same for every pixel, so it is worked out once, in the order B, G,
    // R, A that an ARGB8888 word has in little-endian memory. Example: colour 100 at alpha 128
    // adds 50; a pixel of 200 keeps 200 * 127 / 255 = 99, which makes 149.
    const uint8_t added[4] = {static_cast<uint8_t>(color.b * color.a / 255u),
                              static_cast<uint8_t>(color.g * color.a / 255u),
                              static_cast<uint8_t>(color.r * color.a / 255u), color.a};
    uint32_t addedWord = 0;
    std::memcpy(&addedWord, added, 4);
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels->pixels) +
                                                static_cast<ptrdiff_t>(y) * pixels->pitch);
        int x = area.x;
        const int end = area.x + area.w;
#if defined(__SSE2__)
        // Four pixels at a time, each channel in a 16-bit lane.
        const __m128i zero = _mm_setzero_si128();
        const __m128i weight = _mm_set1_epi16(static_cast<short>(rest));
        const __m128i one = _mm_set1_epi16(1);
        const __m128i colour = _mm_set1_epi32(static_cast<int>(addedWord));
        // Fits in unsigned 16-bit lanes: the largest product is 255 * 255 = 65025, and 65025 + 1 +
        // 254 = 65280. The shifts must be logical ones, as an arithmetic shift would take large
        // products for negative numbers.
        auto byThe255 = [&](__m128i v) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
        };
        for (; x + 4 <= end; x += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i low = byThe255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), weight));
            __m128i high = byThe255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), weight));
            // The byte addition can't wrap: the kept part is at most 255 - alpha and the added
            // part at most alpha.
            __m128i blended = _mm_add_epi8(_mm_packus_epi16(low, high), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), blended);
        }
#endif
        // The last one to three pixels of the row, or the whole row without SSE2, by the same
        // arithmetic, so no seam shows between the two loops.
        for (; x < end; ++x) {
            uint8_t channels[4];
            std::memcpy(channels, &row[x], 4);
            for (int c = 0; c < 4; ++c) {
                uint32_t v = channels[c] * rest;
                channels[c] = static_cast<uint8_t>(((v + 1 + (v >> 8)) >> 8) + added[c]);
            }
            std::memcpy(&row[x], channels, 4);
        }
    }
}

// `shade` holds width * height bytes, bottom row first, where 0 leaves the picture as it is and
// 255 turns it black. Cell (i, j) has its centre at world point (x0 + i, y0 + j). Own pixels are
// shaded directly; otherwise a small black texture with the shade as its alpha is stretched over
// the cells.
void SdlPainter::DrawShade(int x0, int y0, int width, int height, const uint8_t* shade) {
    if (width <= 0 || height <= 0 || measuring_) {
        return;
    }
    if (SDL_Surface* pixels = OwnPixels(); pixels && clips_.empty()) {
        SDL_RenderFlush(renderer_);
        ShadePixels(x0, y0, width, height, shade);
        return;
    }
    // The texture is kept from call to call and made anew only when the cell counts change. If
    // creation fails, the null pointer makes the next call try again.
    if (!shadeTexture_ || shadeWidth_ != width || shadeHeight_ != height) {
        if (shadeTexture_) {
            SDL_DestroyTexture(shadeTexture_);
        }
        shadeTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!shadeTexture_) {
            return;
        }
        shadeWidth_ = width;
        shadeHeight_ = height;
        SDL_SetTextureBlendMode(shadeTexture_, SDL_BLENDMODE_BLEND);
        // Sampled between texels, one texel a cell, the light fades from cell to cell.
        SDL_SetTextureScaleMode(shadeTexture_, SDL_ScaleModeLinear);
    }
    shadePixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int j = 0; j < height; ++j) {
        // The texture's first row is the top one.
        uint32_t* row = &shadePixels_[static_cast<size_t>(height - 1 - j) * width];
        const uint8_t* cells = shade + static_cast<ptrdiff_t>(j) * width;
        for (int i = 0; i < width; ++i) {
            // Black with the shade as alpha: blending then scales what lies below by (255 - shade)
            // / 255.
            row[i] = static_cast<uint32_t>(cells[i]) << 24;
        }
    }
    SDL_UpdateTexture(shadeTexture_, nullptr, shadePixels_.data(), width * 4);
    // Texel centres on cell centres: the texture reaches half a cell past the outer ones.
    SDL_FPoint topLeft =
        WorldToSdl({static_cast<float>(x0) - 0.5f, static_cast<float>(y0 + height) - 0.5f});
    const float ppu = static_cast<float>(ppu_);
    SDL_FRect dst{topLeft.x, topLeft.y, static_cast<float>(width) * ppu,
                  static_cast<float>(height) * ppu};
    SDL_RenderCopyF(renderer_, shadeTexture_, nullptr, &dst);
}

namespace {

// Darkens `count` pixels from `row` by a shade that starts at `dark` and grows by `step` per
// pixel, both in 65536ths of a byte: each colour channel times (255 - shade) / 255, in SDL's
// integer steps; the alpha byte stays.
void ShadeRun(uint32_t* row, int count, int32_t dark, int32_t step) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i full = _mm_set1_epi16(255);
    // The arguments run from the highest lane to the lowest, so the set lanes are 3 and 7, the
    // alpha of the two pixels in each half.
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i shade = _mm_setr_epi32(dark, dark + step, dark + 2 * step, dark + 3 * step);
    const __m128i step4 = _mm_set1_epi32(step * 4);
    auto byThe255 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    for (; x + 4 <= count; x += 4) {
        // 255 - shade for each of the four pixels, then spread over their channels.
        __m128i keep32 = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srai_epi32(shade, 16));
        __m128i keep16 = _mm_packs_epi32(keep32, keep32);
        // Doubling twice turns k0 k1 k2 k3 into k0 four times and k1 four times in `low`, and the
        // same for k2 and k3 in `high`: one weight for each channel of each pixel.
        __m128i pairs = _mm_unpacklo_epi16(keep16, keep16);
        __m128i low = _mm_unpacklo_epi32(pairs, pairs);
        __m128i high = _mm_unpackhi_epi32(pairs, pairs);
        // A weight of 255 in the alpha lanes brings alpha through the multiply and divide
        // unchanged.
        low = _mm_or_si128(_mm_andnot_si128(alphaLanes, low), _mm_and_si128(alphaLanes, full));
        high = _mm_or_si128(_mm_andnot_si128(alphaLanes, high), _mm_and_si128(alphaLanes, full));
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i pl = byThe255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), low));
        __m128i ph = byThe255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(pl, ph));
        shade = _mm_add_epi32(shade, step4);
    }
    // Moves the shade on past the pixels already done, so the loop below continues the same ramp.
    dark += step * x;
#endif
    for (; x < count; ++x, dark += step) {
        const uint32_t keep = 255u - static_cast<uint32_t>(dark >> 16);
        const uint32_t p = row[x];
        // Red and blue are multiplied together in one word: each product is at most 65025 and fits
        // its 16 bits, so blue never carries into red. Example: shade 128 keeps 127, and a channel
        // of 200 becomes 25400 / 255 = 99.
        uint32_t rb = (p & 0x00ff00ffu) * keep;
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        uint32_t g = ((p >> 8) & 0xffu) * keep;
        g = ((g + 1 + (g >> 8)) >> 8) & 0xffu;
        row[x] = (p & 0xff000000u) | rb | (g << 8);
    }
}

}  // namespace

// Gives the smooth fade that the GPU gets from linear sampling. For each row of pixels the two
// nearest rows of cells are mixed into shadeRow_, then ShadeRun draws a straight ramp between
// neighbouring cell centres. Needs pixels_ set and the renderer flushed, and width and height
// above zero.
void SdlPainter::ShadePixels(int x0, int y0, int width, int height, const uint8_t* shade) {
    SDL_Surface* pixels = pixels_;
    // Columns of pixels where each span between two cell centres begins; before the first
    // centre and after the last, the outer cells' shade carries on.
    shadeColumn_.resize(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) {
        // The first pixel whose own centre, at column + 0.5, is not left of the cell's centre.
        // With ppu_ 32 and shiftX_ 560, cell 0 gives ceil(559.5) = 560 and cell 1 gives 592.
        // Clamping keeps each run inside the row and leaves spans off the screen empty.
        double at = std::ceil((x0 + i) * ppu_ + shiftX_ - 0.5);
        shadeColumn_[i] = static_cast<int>(std::clamp(at, 0.0, static_cast<double>(pixels->w)));
    }
    shadeRow_.resize(static_cast<size_t>(width));
    for (int py = 0; py < pixels->h; ++py) {
        // The rows of cells this row of pixels lies between, and the weight of the upper.
        double cell = (flipY_ - (py + 0.5)) / ppu_ - y0;
        int j = static_cast<int>(std::floor(cell));
        double t = cell - j;
        // Below the first row of centres and above the last, the outer row is used alone. This
        // also keeps `above` from pointing past the end of the shade.
        if (j < 0) {
            j = 0;
            t = 0.0;
        } else if (j >= height - 1) {
            j = height - 1;
            t = 0.0;
        }
        const uint8_t* below = shade + static_cast<ptrdiff_t>(j) * width;
        const uint8_t* above = j + 1 < height ? below + width : below;
        bool any = false;
        for (int i = 0; i < width; ++i) {
            // In 65536ths of a byte.
            shadeRow_[i] =
                static_cast<int>(std::lround((below[i] * (1.0 - t) + above[i] * t) * 65536.0));
            any = any || shadeRow_[i] != 0;
        }
        // Rows without any shade would come out unchanged, so their pixels are not touched.
        if (!any) {
            continue;
        }
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels->pixels) +
                                                static_cast<ptrdiff_t>(py) * pixels->pitch);
        if (shadeRow_[0] != 0) {
            ShadeRun(row, shadeColumn_[0], shadeRow_[0], 0);
        }
        for (int i = 0; i + 1 < width; ++i) {
            const int a = shadeRow_[i];
            const int b = shadeRow_[i + 1];
            const int from = shadeColumn_[i];
            const int to = shadeColumn_[i + 1];
            if ((a == 0 && b == 0) || to <= from) {
                continue;
            }
            // The shade at the first pixel's centre, and its growth per pixel.
            const double perPixel = (b - a) / ppu_;
            // Measured from `from` and not taken as `a`, because the first pixel's centre seldom
            // falls on the cell's centre and the span may have been cut at the screen's left edge.
            // Example: a = 0, b = 64 * 65536, ppu_ 32, half a pixel past the centre: the run
            // starts at one byte of shade and grows by two bytes per pixel.
            const double first = a + ((from + 0.5 - shiftX_) / ppu_ - x0 - i) * (b - a);
            ShadeRun(row + from, to - from, static_cast<int32_t>(std::lround(first)),
                     static_cast<int32_t>(std::lround(perPixel)));
        }
        if (const int last = shadeRow_[width - 1]; last != 0) {
            ShadeRun(row + shadeColumn_[width - 1], pixels->w - shadeColumn_[width - 1], last, 0);
        }
    }
}

// Asks the atlas directly and not through Lookup, so an unknown sprite gives a zero size without
// being logged.
Vector2 SdlPainter::SpriteSize(std::string_view sprite) const {
    const AtlasSprite* found = atlas_.Find(sprite);
    if (!found) {
        return {};
    }
    return {static_cast<float>(found->source.w) * kUnitsPerPixel,
            static_cast<float>(found->source.h) * kUnitsPerPixel};
}

// Finds the sprite's bounds in the world, drops it if they miss the view, then measures it, or
// draws it by one of several routes. Unrotated sprites snap to the pixel grid; rotated ones are
// placed at fractions of a pixel.
void SdlPainter::DrawSprite(std::string_view sprite, const Affine2& t, Color color) {
    const AtlasSprite* s = Lookup(sprite);
    if (!s) {
        return;
    }
    // The sprite's rectangle in its own units, the pivot at the origin.
    float left = -s->pivot.x * kUnitsPerPixel;
    float right = (static_cast<float>(s->source.w) - s->pivot.x) * kUnitsPerPixel;
    float bottom = -s->pivot.y * kUnitsPerPixel;
    float top = (static_cast<float>(s->source.h) - s->pivot.y) * kUnitsPerPixel;

    // All four corners are transformed because rotation or mirroring can make any of them the
    // outermost.
    Vector2 corners[4] = {t.Apply({left, bottom}), t.Apply({right, bottom}), t.Apply({right, top}),
                          t.Apply({left, top})};
    Vector2 lo = corners[0];
    Vector2 hi = corners[0];
    for (const Vector2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    if (!view_.Overlaps({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y})) {
        ++stats_.spritesCulled;
        return;
    }

    bool axisAligned = t.b == 0.0f && t.c == 0.0f;
    // Edges are rounded one by one, so neighbouring blocks share their edge pixels exactly.
    const int gx0 = axisAligned ? GridX(lo.x) : static_cast<int>(std::floor(lo.x * ppu_));
    const int gx1 = axisAligned ? GridX(hi.x) : static_cast<int>(std::ceil(hi.x * ppu_));
    const int gy0 = axisAligned ? GridY(lo.y) : static_cast<int>(std::floor(lo.y * ppu_));
    const int gy1 = axisAligned ? GridY(hi.y) : static_cast<int>(std::ceil(hi.y * ppu_));
    // A sprite too small to reach a whole pixel on the grid is counted as culled, too.
    if (gx1 <= gx0 || gy1 <= gy0) {
        ++stats_.spritesCulled;
        return;
    }
    if (measuring_) {
        // Nothing measured yet: the first sprite replaces the zero rectangle, as a union with it
        // would drag the origin into the result.
        if (measured_.w <= measured_.x) {
            measured_ = {gx0, gy0, gx1, gy1};
        } else {
            measured_ = {std::min(measured_.x, gx0), std::min(measured_.y, gy0),
                         std::max(measured_.w, gx1), std::max(measured_.h, gy1)};
        }
        return;
    }
    if (axisAligned) {
        // gy1 is the upper edge in the world and so the smaller row in SDL. With flipY_ 392, gy0
        // 32 and gy1 64, the rectangle starts at row 328 and is 32 high.
        SDL_Rect dst{shiftX_ + gx0, flipY_ - gy1, gx1 - gx0, gy1 - gy0};
        bool flipX = t.a < 0.0f;
        bool flipY = t.d < 0.0f;
        if (s->flat) {
            Fill(*s, color, dst);
        } else if (!s->rowColours.empty()) {
            FillRows(*s, color, dst, flipY);
        } else if (software_) {
            CopyScaled(s->source, dst, color, flipX, flipY);
        } else {
            Tint(atlasTexture_, color);
            int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
            if (flip == 0) {
                SDL_RenderCopy(renderer_, atlasTexture_, &s->source, &dst);
            } else {
                SDL_RenderCopyEx(renderer_, atlasTexture_, &s->source, &dst, 0.0, nullptr,
                                 static_cast<SDL_RendererFlip>(flip));
            }
        }
        ++stats_.spritesDrawn;
        return;
    }

    // Rotated: a rotation, a scale along each axis and, for a mirrored transform, a vertical
    // flip before rotating (shear, which only odd parent scales make, is dropped).
    Tint(atlasTexture_, color);
    // Example: a = 0, b = 2, c = -3, d = 0 gives sx = 2, a determinant of 6, so sy = 3, and an
    // angle of 90 degrees. A negative determinant means that the transform mirrors.
    float sx = std::hypot(t.a, t.b);
    float sy = (t.a * t.d - t.b * t.c) / sx;
    bool mirrored = sy < 0.0f;
    sy = std::fabs(sy);
    float degrees = std::atan2(t.b, t.a) * 180.0f / 3.14159265f;
    const float ppu = static_cast<float>(ppu_);
    float w = static_cast<float>(s->source.w) * kUnitsPerPixel * sx * ppu;
    float h = static_cast<float>(s->source.h) * kUnitsPerPixel * sy * ppu;
    float pivotFromLeft = s->pivot.x * kUnitsPerPixel * sx * ppu;
    // SDL measures the turning point from the top of the rectangle, while pivot.y counts from the
    // bottom. The flip turns the picture over inside its rectangle, so the pivot's distance
    // changes sides: height 32 and pivot.y 8 give 24, or 8 when mirrored.
    float pivotFromTop = (mirrored ? s->pivot.y : static_cast<float>(s->source.h) - s->pivot.y) *
                         kUnitsPerPixel * sy * ppu;
    SDL_FPoint origin = WorldToSdl({t.tx, t.ty});
    SDL_FRect dst{origin.x - pivotFromLeft, origin.y - pivotFromTop, w, h};
    SDL_FPoint centre{pivotFromLeft, pivotFromTop};
    // SDL turns clockwise for positive angles, the world anticlockwise, hence the minus sign.
    SDL_RenderCopyExF(renderer_, atlasTexture_, &s->source, &dst, -degrees, &centre,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    ++stats_.spritesDrawn;
}

void SdlPainter::DrawImage(std::string_view sprite, const Rect& rect, Color color,
                           float fillAmount) {
    float fill = Clamp(fillAmount, 0.0f, 1.0f);
    // The last test stands in for an empty clip, which ApplyClip can't express to SDL.
    if (fill <= 0.0f || color.a <= 0.0f || (!clips_.empty() && clips_.back().w == 0)) {
        return;
    }
    SDL_FRect dst = ToSdl(rect);
    dst.w *= fill;
    // An empty name asks for a plain rectangle in the given colour, with no atlas lookup.
    if (sprite.empty()) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, ChannelByte(color.r), ChannelByte(color.g),
                               ChannelByte(color.b), ChannelByte(color.a));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    const AtlasSprite* s = Lookup(sprite);
    if (!s) {
        return;
    }
    if (s->flat) {
        Fill(*s, color, dst);
        return;
    }
    SDL_Rect src = s->source;
    // The source is cut by the same share as the rectangle, so a partly filled image is cropped
    // from the right and not squeezed: 40 texels at a fill of 0.25 leave 10. At least one texel
    // stays, so that a very small fill still has something to sample.
    src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.w) * fill)));
    if (software_) {
        // Cut to whole pixels the way the software renderer cuts a rectangle itself.
        SDL_Rect whole{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                       static_cast<int>(dst.h)};
        if (whole.w > 0 && whole.h > 0) {
            CopyScaled(src, whole, color, false, false);
        }
        return;
    }
    Tint(atlasTexture_, color);
    SDL_RenderCopyF(renderer_, atlasTexture_, &src, &dst);
}

void SdlPainter::DrawText(std::string_view text, int fontSize, Color color, TextAnchor alignment,
                          const Rect& rect) {
    if (!text_ || text.empty() || color.a <= 0.0f || (!clips_.empty() && clips_.back().w == 0)) {
        return;
    }
    // Example: value 5 gives column 2 and row 1, right-aligned in the middle.
    int column = static_cast<int>(alignment) % 3;  // left, centre, right
    int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
    TextAlign align = column == 0   ? TextAlign::Left
                      : column == 1 ? TextAlign::Center
                                    : TextAlign::Right;
    int wrap = static_cast<int>(std::floor(rect.width));
    // The colour is handed over here, so the copy below sets no tint.
    TextTexture t = text_->Get(text, fontSize, color, wrap, align);
    if (!t.texture) {
        return;
    }
    SDL_FRect box = ToSdl(rect);
    // Text wider than its box is not shrunk: centred text of 140 pixels in a box of 100 starts 20
    // pixels left of it.
    float x = column == 0   ? box.x
              : column == 1 ? box.x + (box.w - static_cast<float>(t.width)) * 0.5f
                            : box.x + box.w - static_cast<float>(t.width);
    float y = row == 0   ? box.y
              : row == 1 ? box.y + (box.h - static_cast<float>(t.height)) * 0.5f
                         : box.y + box.h - static_cast<float>(t.height);
    // Whole pixels keep the glyphs sharp.
    SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), t.width,
                 t.height};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
}

// Each entry is already cut to the one before it, so the top of the stack alone is the clip in
// force, and everything pushed inside an empty clip is empty as well.
void SdlPainter::PushClip(const Rect& rect) {
    SDL_FRect f = ToSdl(rect);
    // Rounded outwards, so pixels that are only partly covered stay visible: 10.4 to 20.2 becomes
    // 10 to 21.
    int x0 = static_cast<int>(std::floor(f.x));
    int y0 = static_cast<int>(std::floor(f.y));
    int x1 = static_cast<int>(std::ceil(f.x + f.w));
    int y1 = static_cast<int>(std::ceil(f.y + f.h));
    SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_Rect screen = clips_.empty() ? SDL_Rect{0, 0, width_, height_} : clips_.back();
    // An empty clip is kept as width 0; drawing checks for it, since SDL treats an empty
    // clip rectangle as no clip at all.
    if (!Intersect(clip, screen, clip)) {
        clip = {0, 0, 0, 0};
    }
    clips_.push_back(clip);
    ApplyClip();
}

// Popping an empty stack is harmless and just leaves the whole screen open.
void SdlPainter::PopClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    ApplyClip();
}

// For an empty clip SDL's clipping is switched off, and DrawImage and DrawText hold back by
// themselves.
void SdlPainter::ApplyClip() {
    if (clips_.empty() || clips_.back().w == 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
}

}  // namespace engine
