/*
 * Packs the sprite images into one surface and records for each name where it lies and whether
 * plain rectangles could paint it. Build sorts by height, picks a power-of-two width and lays out
 * shelves; only then is the height known and the surface made, and pixels are copied last. The
 * surface belongs to the atlas, whose destructor frees it, so an early return from Build releases
 * it through the unique_ptr. ScaledCopy and CreateTexture read that same surface later, and
 * ScaledCopy changes its blend mode for the length of one blit.
 */
#include "engine/render/SpriteAtlas.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace engine {
namespace {

constexpr int kBorder = 1;

struct Placement {
    int x = 0;
    int y = 0;
};

// Smallest power of two not below v, and 1 for a v of 1 or less: 18 gives 32, 64 stays 64.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) {
        p <<= 1;
    }
    return p;
}

// Copies the image into the atlas at (x, y) (its top-left pixel) and extends its edge pixels
// one pixel outwards.
void Blit(const SpriteImage& image, SDL_Surface* atlas, int x, int y) {
    auto* dst = static_cast<uint8_t*>(atlas->pixels);
    for (int row = -kBorder; row < image.height + kBorder; ++row) {
        // Clamping makes the border: with 16 rows, row -1 reads row 0 and row 16 reads row 15.
        // Columns work alike, so a corner of the border repeats the corner pixel.
        int srcRow = std::clamp(row, 0, image.height - 1);
        for (int col = -kBorder; col < image.width + kBorder; ++col) {
            int srcCol = std::clamp(col, 0, image.width - 1);
            const uint8_t* from = image.pixels.data() + (srcRow * image.width + srcCol) * 4;
            uint8_t* to = dst + static_cast<ptrdiff_t>(y + row) * atlas->pitch + (x + col) * 4;
            std::memcpy(to, from, 4);
        }
    }
}

// Compares all four bytes with the first pixel, so a flat sprite may be translucent. An image
// without pixels is not flat, as it has no colour to give.
bool IsFlat(const SpriteImage& image) {
    for (size_t i = 4; i < image.pixels.size(); i += 4) {
        if (std::memcmp(&image.pixels[i], image.pixels.data(), 4) != 0) {
            return false;
        }
    }
    return !image.pixels.empty();
}

// The colour of each row, top first, when every row is of one opaque colour; else empty.
std::vector<SDL_Color> OpaqueRowColours(const SpriteImage& image) {
    std::vector<SDL_Color> rows;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width * 4];
        // The first pixel's alpha speaks for the whole row, because the loop below demands that
        // the other pixels equal it in all four bytes.
        if (row[3] != 255) {
            return {};
        }
        for (int x = 1; x < image.width; ++x) {
            if (std::memcmp(row + x * 4, row, 4) != 0) {
                return {};
            }
        }
        rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return rows;
}

// Mirrors a 32-bit surface in place.
void Mirror(SDL_Surface* s, bool flipX, bool flipY) {
    auto* base = static_cast<uint8_t*>(s->pixels);
    if (flipX) {
        for (int y = 0; y < s->h; ++y) {
            // Pixels move as whole 32-bit units, so the channel order does not matter. Rows are
            // found by pitch, which may exceed width times four.
            auto* row = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y) * s->pitch);
            std::reverse(row, row + s->w);
        }
    }
    if (flipY) {
        std::vector<uint8_t> swap(static_cast<size_t>(s->w) * 4);
        // Rows swap in pairs from the outside in; the middle row of an odd height stays where it
        // is.
        for (int top = 0, bottom = s->h - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = base + static_cast<ptrdiff_t>(top) * s->pitch;
            uint8_t* b = base + static_cast<ptrdiff_t>(bottom) * s->pitch;
            std::memcpy(swap.data(), a, swap.size());
            std::memcpy(a, b, swap.size());
            std::memcpy(b, swap.data(), swap.size());
        }
    }
}

}  // namespace

std::unique_ptr<SpriteAtlas> SpriteAtlas::Build(const std::vector<SpriteImage>& images,
                                                std::string& error, int maxSide) {
    std::unique_ptr<SpriteAtlas> atlas(new SpriteAtlas());
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sprites of similar height share a shelf this way, which wastes less space below them. The
    // stable sort keeps equal heights in input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return images[a].height > images[b].height; });

    int widest = 1;
    long area = 0;
    for (const SpriteImage& image : images) {
        widest = std::max(widest, image.width + 2 * kBorder);
        area += static_cast<long>(image.width + 2 * kBorder) * (image.height + 2 * kBorder);
    }
    // Roughly square, never narrower than the widest sprite.
    int side = 64;
    // Area only gives a first guess. Ten 16x16 sprites take 18x18 each with their borders, 3240
    // pixels in all, so a side of 64 (4096) is enough.
    while (static_cast<long>(side) * side < area) {
        side *= 2;
    }
    int width = std::max(side, NextPowerOfTwo(widest));
    if (width > maxSide) {
        error = "the sprite atlas would be " + std::to_string(width) +
                " pixels wide, more than the largest texture (" + std::to_string(maxSide) + ")";
        return nullptr;
    }

    // Indexed like `images`, not like `order`, so the copy loop below can run in input order.
    std::vector<Placement> placed(images.size());
    int shelfY = 0;
    int shelfHeight = 0;
    int x = 0;
    for (size_t i : order) {
        int w = images[i].width + 2 * kBorder;
        int h = images[i].height + 2 * kBorder;
        // The width holds the widest bordered sprite, so one that starts a new shelf at x = 0
        // fits.
        if (x + w > width) {
            shelfY += shelfHeight;
            shelfHeight = 0;
            x = 0;
        }
        placed[i] = {x + kBorder, shelfY + kBorder};
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    // The ten 18-pixel squares from above go three to a shelf of 64; four shelves end at 72, and
    // the height becomes 128.
    int height = NextPowerOfTwo(std::max(1, shelfY + shelfHeight));
    if (height > maxSide) {
        error = "the sprites do not fit one atlas of " + std::to_string(maxSide) + " pixels";
        return nullptr;
    }

    // RGBA32 names the byte order in memory, the same as in SpriteImage::pixels, so Blit can copy
    // bytes unconverted.
    atlas->image_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!atlas->image_) {
        error = std::string("cannot make the atlas image: ") + SDL_GetError();
        return nullptr;
    }
    SDL_FillRect(atlas->image_, nullptr, 0);
    for (size_t i = 0; i < images.size(); ++i) {
        const SpriteImage& image = images[i];
        AtlasSprite sprite;
        sprite.source = {placed[i].x, placed[i].y, image.width, image.height};
        sprite.pivot = image.pivot;
        // Flat wins over row colours: a one-colour opaque sprite leaves rowColours empty.
        if (IsFlat(image)) {
            const uint8_t* p = image.pixels.data();
            sprite.flat = true;
            sprite.flatColor = {p[0], p[1], p[2], p[3]};
        } else {
            sprite.rowColours = OpaqueRowColours(image);
        }
        // Images are visited in input order, so the origin in the message is that of the later
        // definition.
        if (!atlas->sprites_.emplace(image.name, sprite).second) {
            error = "sprite '" + image.name + "' is defined twice (again at " + image.origin + ")";
            return nullptr;
        }
        Blit(image, atlas->image_, placed[i].x, placed[i].y);
    }
    return atlas;
}

SpriteAtlas::~SpriteAtlas() {
    // SDL accepts null here, which image_ still is when Build gives up before making the surface.
    SDL_FreeSurface(image_);
}

SDL_Surface* SpriteAtlas::ScaledCopy(const SDL_Rect& source, int width, int height, bool flipX,
                                     bool flipY) const {
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scaled) {
        return nullptr;
    }
    // A plain copy into the other pixel order: the blitter scales as a scaled draw would.
    SDL_SetSurfaceBlendMode(image_, SDL_BLENDMODE_NONE);
    SDL_Rect from = source;
    SDL_Rect to{0, 0, width, height};
    int failed = SDL_BlitScaled(image_, &from, scaled, &to);
    // Restored before the result is checked, so a failed blit also leaves the shared image
    // blending again.
    SDL_SetSurfaceBlendMode(image_, SDL_BLENDMODE_BLEND);
    if (failed != 0) {
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    Mirror(scaled, flipX, flipY);
    return scaled;
}

SDL_Texture* SpriteAtlas::CreateTexture(SDL_Renderer* renderer, std::string& error) const {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image_);
    if (!texture) {
        error = std::string("cannot make the atlas texture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

}  // namespace engine
