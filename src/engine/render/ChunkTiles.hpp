// Pictures of the chunks of the cached sorting layers (RenderSettings::cachedLayers). The
// drawables of such a layer that bake are handed over chunk by chunk each frame; a chunk's
// drawables are drawn once into a picture as large as what they cover, and while the same ones
// are shown and none tells it changed, the frame copies that picture instead of drawing a few
// hundred sprites. A new scale (a resize, a zoom) makes new pictures. Only a few pictures are
// made in one frame: the other changed chunks are drawn sprite by sprite until their turn.
// Pictures that no frame used lately are dropped once they hold more than the budget.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class SdlPainter;
class WorldDrawable;

class ChunkTiles {
  public:
    // Pictures made in one frame at most.
    static constexpr int kBakesPerFrame = 3;

    ChunkTiles() = default;
    ~ChunkTiles();
    ChunkTiles(const ChunkTiles&) = delete;
    ChunkTiles& operator=(const ChunkTiles&) = delete;

    // Pictures are textures of `renderer`; the ones made for another are dropped. `software`
    // tells that reading a picture back is cheap, so an opaque one can be copied unblended.
    void SetRenderer(SDL_Renderer* renderer, bool software);
    // A frame drawn at `pixelsPerUnit`.
    void BeginFrame(double pixelsPerUnit);
    // A drawable shown this frame on the cached layer `layer`.
    void Offer(int layer, WorldDrawable* drawable);
    bool HasOffers(int layer) const;
    // Paints this frame's chunks of `layer`, remaking the pictures whose drawables changed.
    void Draw(int layer, SdlPainter& painter);
    // Drops pictures this frame did not use, the longest unused first, while they hold more
    // than `byteBudget`.
    void EndFrame(size_t byteBudget);

    size_t bytes() const { return bytes_; }
    // Pictures made since the renderer was set.
    long bakeCount() const { return bakeCount_; }

  private:
    struct Tile {
        int layer = 0;
        SDL_Texture* texture = nullptr;
        // The world pixels it covers: left, top, size.
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        bool opaque = false;
        bool made = false;
        // Which drawables it shows: how many and a hash of their entries.
        size_t count = 0;
        uint64_t members = 0;
        uint64_t lastFrame = 0;
        std::vector<WorldDrawable*> offered;
    };

    void Bake(Tile& tile, SdlPainter& painter, uint64_t members);
    void Drop(Tile& tile);
    void Clear();

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    double ppu_ = 0.0;
    uint64_t frame_ = 0;
    int bakesLeft_ = 0;
    // By sorting layer, then by chunk.
    std::vector<std::unordered_map<uint64_t, Tile>> tiles_;
    std::vector<Tile*> offered_;
    size_t bytes_ = 0;
    long bakeCount_ = 0;
    std::vector<uint32_t> readBack_;
};

}  // namespace engine
