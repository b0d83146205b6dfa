// The light of the world's cells, for drawing only. Two channels of 0..kMaxLight per cell: sky
// light, which falls straight down through open cells without loss and spreads from there, and
// block light from light-giving blocks (torches). Each step into a neighbour costs light by what
// the neighbour is: an open cell 1, a see-through block (leaves, ladders, anything a creature
// passes) 2, a solid block 4, so light reaches a little way into the ground and caves stay dark
// by day. Outside the grid above it is open sky; to the sides and below nothing shines.
//
// Light goes into solid cells (so the ground's face is lit and fades a few blocks in) but never
// out of one into an open cell.
//
// Built once by flood fill (Rebuild) and then kept up to date one changed cell at a time
// (SetCell): light that came through the old cell is taken back by a breadth-first pass, then
// the boundary that still holds light floods back in. Neither channel knows the time of day; the
// overlay scales sky light by the daylight when it draws.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class LightMap {
  public:
    static constexpr int kMaxLight = 15;

    enum class Cell : uint8_t { Open, SeeThrough, Solid, Emitter };

    // An empty, open grid of `width` x `height` cells whose lower-left cell is (minX, minY).
    void Reset(int minX, int minY, int width, int height);
    // The light of every cell from scratch.
    void Rebuild();
    // One cell becomes `cell`; the light around it follows at once.
    void SetCell(int x, int y, Cell cell);
    // Sets a cell without touching the light: for filling the grid before Rebuild.
    void PutCell(int x, int y, Cell cell);

    bool Contains(int x, int y) const {
        return x >= minX_ && y >= minY_ && x < minX_ + width_ && y < minY_ + height_;
    }
    Cell CellAt(int x, int y) const;
    // Sky light of a cell; cells above the grid have full sky, beside and below it none.
    int SkyAt(int x, int y) const;
    int BlockAt(int x, int y) const;

    int minX() const { return minX_; }
    int minY() const { return minY_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Light a torch gives its own cell.
    static constexpr int kEmitterLight = 14;

  private:
    struct Channel {
        std::vector<uint8_t> level;
    };
    int Index(int x, int y) const { return (y - minY_) * width_ + (x - minX_); }
    int Cost(int index) const;
    // What cell `to` gets from light `level` in its neighbour `from` (-1: the sky above the
    // grid); `down` for the step straight down.
    int Passed(int level, int from, int to, bool down, bool sky) const;
    // Calls `visit(index, down)` for each of the four neighbours of `at` inside the grid.
    template <class F>
    void ForNeighbours(int at, F&& visit) const {
        int x = at % width_;
        int y = at / width_;
        if (x > 0) {
            visit(at - 1, false);
        }
        if (x + 1 < width_) {
            visit(at + 1, false);
        }
        if (y > 0) {
            visit(at - width_, true);
        }
        if (y + 1 < height_) {
            visit(at + width_, false);
        }
    }
    void Flood(Channel& channel, std::vector<int>& queue, bool sky);
    // Takes back the light that may have come through `start`; lit cells at the edge of the
    // dark patch go into `relight`.
    void Darken(Channel& channel, int start, bool sky, std::vector<int>& relight,
                std::vector<std::pair<int, int>>& dark);
    void Reseed(Channel& channel, bool sky, const std::vector<std::pair<int, int>>& dark,
                std::vector<int>& relight);
    void SeedSkyCell(int index, std::vector<int>& queue);

    int minX_ = 0;
    int minY_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
    Channel sky_;
    Channel block_;
    // Scratch queues kept between updates, so an update allocates nothing.
    std::vector<int> queue_;
    std::vector<int> skyRelight_;
    std::vector<int> blockRelight_;
    // Cells being darkened, with the light they had.
    std::vector<std::pair<int, int>> skyDark_;
    std::vector<std::pair<int, int>> blockDark_;
};
