// Every block of a sandbox world as an item id in a grid of square chunks, two bytes a cell:
// the world as a whole, whether or not its blocks are in the scene. A ten-thousand-column
// world fits in a few megabytes here; only the chunks where play happens are made into scene
// objects (see ChunkStreamer).
//
// Chunks are kChunkSize cells on a side, the same squares the physics files static blocks in.
// Cell (x, y) is the block whose centre lies at (x, y). A chunk is kept in a sorted map, so
// walking the store (saving) visits blocks in the same order every time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

class BlockStore {
  public:
    static constexpr int kChunkSize = 16;
    static constexpr int kCellsPerChunk = kChunkSize * kChunkSize;

    struct ChunkKey {
        int x = 0;
        int y = 0;
        auto operator<=>(const ChunkKey&) const = default;
    };

    static int ChunkCoordinate(int cell) {
        // Floor division: cell -1 lies in chunk -1.
        return cell >= 0 ? cell / kChunkSize : -((-cell + kChunkSize - 1) / kChunkSize);
    }
    static ChunkKey ChunkOf(int x, int y) { return {ChunkCoordinate(x), ChunkCoordinate(y)}; }

    // The item id in a cell; none when it is empty.
    std::optional<int> Get(int x, int y) const;
    // Puts a block of `itemID` (0 to 32767) in the cell, replacing what was there.
    void Set(int x, int y, int itemID);
    void Clear(int x, int y);
    void ClearAll();

    size_t BlockCount() const { return blocks_; }
    bool ChunkEmpty(ChunkKey key) const;
    // Every block of one chunk, bottom row first, then every block of the world chunk by chunk.
    void ForEachInChunk(ChunkKey key, const std::function<void(int x, int y, int id)>& visit) const;
    void ForEach(const std::function<void(int x, int y, int id)>& visit) const;
    // The highest block of column x from `top` down to `bottom` that `solid` accepts.
    std::optional<int> TopY(int x, int top, int bottom,
                            const std::function<bool(int id)>& solid) const;

  private:
    static constexpr int16_t kEmpty = -1;
    struct Chunk {
        std::array<int16_t, kCellsPerChunk> ids;
        int count = 0;
        Chunk() { ids.fill(kEmpty); }
    };
    static int IndexIn(int x, int y) {
        int lx = x - ChunkCoordinate(x) * kChunkSize;
        int ly = y - ChunkCoordinate(y) * kChunkSize;
        return ly * kChunkSize + lx;
    }

    std::map<ChunkKey, Chunk> chunks_;
    size_t blocks_ = 0;
};
