/*
 * Keeps block ids in fixed 16 by 16 arrays, found through a sorted map by chunk coordinates.
 * Writing makes chunks on demand and clearing erases a chunk with its last block, so a chunk in
 * the map holds at least one block and an absent one reads as empty. The count in each chunk and
 * the world total change together.
 */
#include "game/world/BlockStore.hpp"

#include <algorithm>
#include <limits>

std::optional<int> BlockStore::Get(int x, int y) const {
    auto chunk = chunks_.find(ChunkOf(x, y));
    if (chunk == chunks_.end()) {
        return std::nullopt;
    }
    int16_t id = chunk->second.ids[IndexIn(x, y)];
    return id == kEmpty ? std::nullopt : std::optional<int>(id);
}

void BlockStore::Set(int x, int y, int itemID) {
    if (itemID < 0 || itemID > std::numeric_limits<int16_t>::max()) {
        return;
    }
    Chunk& chunk = chunks_[ChunkOf(x, y)];
    int16_t& cell = chunk.ids[IndexIn(x, y)];
    // Replacing a block leaves both counts alone; only filling an empty cell adds one.
    if (cell == kEmpty) {
        ++chunk.count;
        ++blocks_;
    }
    cell = static_cast<int16_t>(itemID);
}

void BlockStore::Clear(int x, int y) {
    auto chunk = chunks_.find(ChunkOf(x, y));
    if (chunk == chunks_.end()) {
        return;
    }
    int16_t& cell = chunk->second.ids[IndexIn(x, y)];
    if (cell == kEmpty) {
        return;
    }
    cell = kEmpty;
    --blocks_;
    // ChunkEmpty looks only for the map entry, so the chunk has to go with its last block.
    if (--chunk->second.count == 0) {
        chunks_.erase(chunk);
    }
}

void BlockStore::ClearAll() {
    chunks_.clear();
    blocks_ = 0;
}

bool BlockStore::ChunkEmpty(ChunkKey key) const {
    return !chunks_.contains(key);
}

// `visit` must not clear cells of this chunk: removing its last block would erase the array being
// read.
void BlockStore::ForEachInChunk(ChunkKey key,
                                const std::function<void(int x, int y, int id)>& visit) const {
    auto chunk = chunks_.find(key);
    if (chunk == chunks_.end()) {
        return;
    }
    for (int i = 0; i < kCellsPerChunk; ++i) {
        if (int16_t id = chunk->second.ids[i]; id != kEmpty) {
            // Undoes IndexIn: in chunk (-1, 0), i = 17 gives x = -16 + 1 = -15 and y = 0 + 1 = 1.
            visit(key.x * kChunkSize + i % kChunkSize, key.y * kChunkSize + i / kChunkSize, id);
        }
    }
}

void BlockStore::ForEach(const std::function<void(int x, int y, int id)>& visit) const {
    for (const auto& [key, chunk] : chunks_) {
        ForEachInChunk(key, visit);
    }
}

std::optional<int> BlockStore::TopY(int x, int top, int bottom,
                                    const std::function<bool(int id)>& solid) const {
    const int cx = ChunkCoordinate(x);
    for (int y = top; y >= bottom;) {
        // One look-up per chunk: a column of a wide world is searched every spawn cycle.
        const int cy = ChunkCoordinate(y);
        // From top 20 to bottom 3, the first pass covers 20 to 16 and the second 15 to 3.
        const int chunkBottom = std::max(bottom, cy * kChunkSize);
        auto chunk = chunks_.find({cx, cy});
        for (; y >= chunkBottom; --y) {
            if (chunk == chunks_.end()) {
                continue;
            }
            int16_t id = chunk->second.ids[IndexIn(x, y)];
            if (id != kEmpty && solid(id)) {
                return y;
            }
        }
    }
    return std::nullopt;
}
