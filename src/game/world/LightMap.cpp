#include "game/world/LightMap.hpp"

#include <algorithm>

namespace {

constexpr int kOpenCost = 1;
constexpr int kSeeThroughCost = 2;
constexpr int kSolidCost = 4;

}  // namespace

void LightMap::Reset(int minX, int minY, int width, int height) {
    minX_ = minX;
    minY_ = minY;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    cells_.assign(count, Cell::Open);
    sky_.level.assign(count, 0);
    block_.level.assign(count, 0);
}

LightMap::Cell LightMap::CellAt(int x, int y) const {
    return Contains(x, y) ? cells_[static_cast<size_t>(Index(x, y))] : Cell::Open;
}

int LightMap::SkyAt(int x, int y) const {
    if (Contains(x, y)) {
        return sky_.level[static_cast<size_t>(Index(x, y))];
    }
    return y >= minY_ + height_ ? kMaxLight : 0;
}

int LightMap::BlockAt(int x, int y) const {
    return Contains(x, y) ? block_.level[static_cast<size_t>(Index(x, y))] : 0;
}

int LightMap::Cost(int index) const {
    switch (cells_[static_cast<size_t>(index)]) {
        case Cell::SeeThrough:
            return kSeeThroughCost;
        case Cell::Solid:
            return kSolidCost;
        default:
            return kOpenCost;
    }
}

int LightMap::Passed(int level, int from, int to, bool down, bool sky) const {
    Cell target = cells_[static_cast<size_t>(to)];
    // Daylight falls down an open shaft undimmed.
    if (sky && down && level == kMaxLight && target == Cell::Open) {
        return kMaxLight;
    }
    // Light soaks into rock but never comes out of it on the other side: a wall, however
    // thin, keeps a cave dark.
    if (from >= 0 && cells_[static_cast<size_t>(from)] == Cell::Solid && target != Cell::Solid) {
        return 0;
    }
    return std::max(level - Cost(to), 0);
}

void LightMap::SeedSkyCell(int index, std::vector<int>& queue) {
    int light = Passed(kMaxLight, -1, index, true, true);
    if (light > sky_.level[static_cast<size_t>(index)]) {
        sky_.level[static_cast<size_t>(index)] = static_cast<uint8_t>(light);
        queue.push_back(index);
    }
}

void LightMap::Flood(Channel& channel, std::vector<int>& queue, bool sky) {
    // Costs differ per cell, so a cell may be reached again with more light: it then goes round
    // once more, which keeps the fill exact without a priority queue.
    for (size_t head = 0; head < queue.size(); ++head) {
        int at = queue[head];
        int level = channel.level[static_cast<size_t>(at)];
        if (level <= 1) {
            continue;
        }
        ForNeighbours(at, [&](int to, bool down) {
            int light = Passed(level, at, to, down, sky);
            if (light > channel.level[static_cast<size_t>(to)]) {
                channel.level[static_cast<size_t>(to)] = static_cast<uint8_t>(light);
                queue.push_back(to);
            }
        });
    }
    queue.clear();
}

void LightMap::Rebuild() {
    std::fill(sky_.level.begin(), sky_.level.end(), 0);
    std::fill(block_.level.begin(), block_.level.end(), 0);
    queue_.clear();
    for (int x = 0; x < width_ && height_ > 0; ++x) {
        SeedSkyCell((height_ - 1) * width_ + x, queue_);
    }
    Flood(sky_, queue_, true);
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i] == Cell::Emitter) {
            block_.level[i] = kEmitterLight;
            queue_.push_back(static_cast<int>(i));
        }
    }
    Flood(block_, queue_, false);
}

void LightMap::PutCell(int x, int y, Cell cell) {
    if (Contains(x, y)) {
        cells_[static_cast<size_t>(Index(x, y))] = cell;
    }
}

void LightMap::Darken(Channel& channel, int start, bool sky, std::vector<int>& relight,
                      std::vector<std::pair<int, int>>& dark) {
    dark.clear();
    dark.emplace_back(start, channel.level[static_cast<size_t>(start)]);
    channel.level[static_cast<size_t>(start)] = 0;
    for (size_t head = 0; head < dark.size(); ++head) {
        auto [at, had] = dark[head];
        ForNeighbours(at, [&, at = at, had = had](int to, bool down) {
            int level = channel.level[static_cast<size_t>(to)];
            if (level == 0) {
                return;
            }
            if (level <= Passed(had, at, to, down, sky)) {
                // It may have had its light through here: take it back, and what it lit.
                dark.emplace_back(to, level);
                channel.level[static_cast<size_t>(to)] = 0;
            } else {
                relight.push_back(to);
            }
        });
    }
}

void LightMap::Reseed(Channel& channel, bool sky, const std::vector<std::pair<int, int>>& dark,
                      std::vector<int>& relight) {
    // Sources inside the darkened patch shine again.
    for (const auto& [at, had] : dark) {
        if (sky && at / width_ == height_ - 1) {
            SeedSkyCell(at, relight);
        } else if (!sky && cells_[static_cast<size_t>(at)] == Cell::Emitter) {
            channel.level[static_cast<size_t>(at)] = kEmitterLight;
            relight.push_back(at);
        }
    }
}

void LightMap::SetCell(int x, int y, Cell cell) {
    if (!Contains(x, y)) {
        return;
    }
    int at = Index(x, y);
    if (cells_[static_cast<size_t>(at)] == cell) {
        return;
    }
    // Light is taken back along the paths it took with the cell as it was, and flows in again
    // with the cell as it is.
    skyRelight_.clear();
    blockRelight_.clear();
    Darken(sky_, at, true, skyRelight_, skyDark_);
    Darken(block_, at, false, blockRelight_, blockDark_);
    cells_[static_cast<size_t>(at)] = cell;
    Reseed(sky_, true, skyDark_, skyRelight_);
    Reseed(block_, false, blockDark_, blockRelight_);
    Flood(sky_, skyRelight_, true);
    Flood(block_, blockRelight_, false);
}
