/*
 * Keeps one texture per sorting layer and chunk and redraws it when the set of drawables in it, or
 * one of them, has changed. A frame runs BeginFrame, then Offer for each drawable, then Draw layer
 * by layer, then EndFrame; Offer gathers the chunks in offered_, and Draw copies, bakes or draws
 * each directly. The bake allowance and the byte count are shared by all layers. Textures belong
 * to the current renderer and fit one scale, so changing either empties the cache.
 */
#include "engine/render/ChunkTiles.hpp"

#include <algorithm>

#include "engine/render/Drawable.hpp"
#include "engine/render/SdlPainter.hpp"

namespace engine {
namespace {

// Spreads an entry's sequence number over 64 bits, so that the sum over a chunk's drawables
// tells one set from another.
uint64_t Mix(uint64_t x) {
    // Plain sums would collide: sequences {1, 4} and {2, 3} both have count 2 and sum 5. Mixed
    // first, they almost surely differ.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

ChunkTiles::~ChunkTiles() {
    Clear();
}

// offered_ points into tiles_, so the two are emptied together.
void ChunkTiles::Clear() {
    for (auto& layer : tiles_) {
        for (auto& [key, tile] : layer) {
            Drop(tile);
        }
    }
    tiles_.clear();
    offered_.clear();
    bytes_ = 0;
}

// Must run before width and height are overwritten, since the bytes given back are computed from
// them: a 256 x 128 texture returns 131072.
void ChunkTiles::Drop(Tile& tile) {
    if (tile.texture) {
        SDL_DestroyTexture(tile.texture);
        tile.texture = nullptr;
        bytes_ -= static_cast<size_t>(tile.width) * static_cast<size_t>(tile.height) * 4;
    }
    tile.made = false;
}

// The old renderer must still exist here: SDL destroys a renderer's textures along with it, and
// Clear would then destroy them twice.
void ChunkTiles::SetRenderer(SDL_Renderer* renderer, bool software) {
    Clear();
    renderer_ = renderer;
    software_ = software;
    bakeCount_ = 0;
}

void ChunkTiles::BeginFrame(double pixelsPerUnit) {
    // The comparison is exact, so the slightest change of scale drops every picture.
    if (pixelsPerUnit != ppu_) {
        Clear();
        ppu_ = pixelsPerUnit;
    }
    ++frame_;
    bakesLeft_ = kBakesPerFrame;
    offered_.clear();
}

void ChunkTiles::Offer(int layer, WorldDrawable* drawable) {
    if (static_cast<size_t>(layer) >= tiles_.size()) {
        tiles_.resize(static_cast<size_t>(layer) + 1);
    }
    Tile& tile = tiles_[static_cast<size_t>(layer)][drawable->chunkKey()];
    // The first offer in a frame resets the chunk's list and registers it once. frame_ is at least
    // 1 after BeginFrame, so a new tile with lastFrame 0 always passes.
    if (tile.lastFrame != frame_) {
        tile.lastFrame = frame_;
        tile.layer = layer;
        tile.offered.clear();
        offered_.push_back(&tile);
    }
    tile.offered.push_back(drawable);
}

bool ChunkTiles::HasOffers(int layer) const {
    return std::any_of(offered_.begin(), offered_.end(),
                       [layer](const Tile* t) { return t->layer == layer; });
}

void ChunkTiles::Draw(int layer, SdlPainter& painter) {
    for (Tile* tile : offered_) {
        if (tile->layer != layer) {
            continue;
        }
        std::vector<WorldDrawable*>& drawables = tile->offered;
        // Bake draws in this order too, so later entries cover earlier ones in the picture as they
        // do on screen.
        std::sort(
            drawables.begin(), drawables.end(), [](const WorldDrawable* a, const WorldDrawable* b) {
                return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                          : a->drawSequence() < b->drawSequence();
            });
        uint64_t members = 0;
        bool changed = false;
        for (const WorldDrawable* d : drawables) {
            members += Mix(d->drawSequence());
            changed = changed || d->ChangedSinceBaked();
        }
        changed =
            changed || !tile->made || tile->count != drawables.size() || tile->members != members;
        // With five changed chunks, three are baked now. The other two are drawn directly and, as
        // Baked is not called on them, still count as changed next frame.
        if (changed && bakesLeft_ > 0) {
            --bakesLeft_;
            Bake(*tile, painter, members);
        } else if (changed) {
            for (WorldDrawable* d : drawables) {
                d->Draw(painter);
            }
            continue;
        }
        // A chunk whose drawables cover no pixels has no texture and is skipped.
        if (tile->texture) {
            painter.DrawTile(tile->texture, tile->left, tile->top, tile->width, tile->height,
                             tile->opaque);
        }
    }
}

// Draws the chunk twice: once to measure the covered pixels, once into a texture of that size.
// Expects tile.offered already sorted.
void ChunkTiles::Bake(Tile& tile, SdlPainter& painter, uint64_t members) {
    ++bakeCount_;
    tile.made = true;
    tile.count = tile.offered.size();
    tile.members = members;
    painter.BeginMeasure();
    for (WorldDrawable* d : tile.offered) {
        d->Draw(painter);
    }
    const SDL_Rect covered = painter.EndMeasure();  // x0, y0, x1, y1
    const int width = covered.w - covered.x;
    const int height = covered.h - covered.y;
    if (width <= 0 || height <= 0) {
        Drop(tile);
        // Drop clears made; setting it again keeps an empty chunk from using up a bake every
        // frame.
        tile.made = true;
    } else {
        if (!tile.texture || tile.width != width || tile.height != height) {
            Drop(tile);
            tile.made = true;
            tile.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height);
            if (tile.texture) {
                tile.width = width;
                tile.height = height;
                bytes_ += static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
            }
        }
        tile.left = covered.x;
        // World y grows upwards, so the top is y1. Corners (32, 64) and (288, 192) at 32 pixels
        // per unit give a 256 x 128 texture, top 192, and a world rectangle at (1, 2) of 8 x 4.
        tile.top = covered.h;
        if (tile.texture) {
            const Rect world{static_cast<float>(covered.x / ppu_),
                             static_cast<float>(covered.y / ppu_), static_cast<float>(width / ppu_),
                             static_cast<float>(height / ppu_)};
            painter.BeginTile(tile.texture, tile.left, tile.top, world);
            for (WorldDrawable* d : tile.offered) {
                d->Draw(painter);
            }
            tile.opaque = false;
            if (software_) {
                // A picture without a see-through pixel is copied as plain rows.
                readBack_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
                // Reads the current render target, hence before EndTile. If it fails, opaque stays
                // false and the picture is not treated as solid.
                if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         readBack_.data(), width * 4) == 0) {
                    tile.opaque = std::all_of(readBack_.begin(), readBack_.end(),
                                              [](uint32_t p) { return (p >> 24) == 0xffu; });
                }
            }
            painter.EndTile();
        }
    }
    for (WorldDrawable* d : tile.offered) {
        d->Baked();
    }
}

void ChunkTiles::EndFrame(size_t byteBudget) {
    if (bytes_ <= byteBudget) {
        return;
    }
    // Sorts by last frame used, then layer and key. Candidates are collected first because erasing
    // inside the loop would invalidate its iterator.
    std::vector<std::pair<uint64_t, std::pair<size_t, uint64_t>>> unused;
    for (size_t layer = 0; layer < tiles_.size(); ++layer) {
        for (auto& [key, tile] : tiles_[layer]) {
            if (tile.lastFrame != frame_) {
                unused.push_back({tile.lastFrame, {layer, key}});
            }
        }
    }
    std::sort(unused.begin(), unused.end());
    // With a budget of 10 MB and 14 held, dropping 3 and then 2 leaves 9 and stops. Tiles used
    // this frame are not candidates, so the total may stay above the budget.
    for (const auto& [frame, where] : unused) {
        if (bytes_ <= byteBudget) {
            break;
        }
        auto& layer = tiles_[where.first];
        auto it = layer.find(where.second);
        Drop(it->second);
        layer.erase(it);
    }
}

}  // namespace engine
