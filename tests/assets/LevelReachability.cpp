#include "assets/LevelReachability.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace level_reach {
namespace {

constexpr float kStep = 0.02f;  // the physics step
constexpr float kEps = 0.01f;
constexpr float kFlightSeconds = 3.0f;
// How far the feet may stand from a block's centre and still stand on it, towards a jump.
constexpr float kEdgeOffset = 0.4f;
// Taps and blasts are counted a hair short of their reach, so a level never leans on a tie.
constexpr float kReachMargin = 0.05f;
// Below the lowest block the player has fallen out.
constexpr int kFallOutRows = 3;

struct Box {
    float left, right, bottom, top;
};

float DistanceToSquare(float px, float py, Cell square, float shrink) {
    const float half = 0.5f - shrink;
    const float dx = std::max(std::fabs(px - static_cast<float>(square.first)) - half, 0.0f);
    const float dy = std::max(std::fabs(py - static_cast<float>(square.second)) - half, 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

class World {
  public:
    World(const Layout& layout, const Tuning& tuning) : layout_(layout), tuning_(tuning) {
        minX_ = maxX_ = layout.start.first;
        minY_ = maxY_ = layout.start.second;
        for (const auto& [cell, block] : layout.blocks) {
            minX_ = std::min(minX_, cell.first);
            maxX_ = std::max(maxX_, cell.first);
            minY_ = std::min(minY_, cell.second);
            maxY_ = std::max(maxY_, cell.second);
        }
        width_ = maxX_ - minX_ + 1;
        cells_.assign(static_cast<size_t>(width_ * (maxY_ - minY_ + 1)), nullptr);
        broken_.assign(cells_.size(), false);
        for (const auto& [cell, block] : layout.blocks) {
            cells_[Index(cell.first, cell.second)] = &block;
        }
    }

    int minY() const { return minY_; }
    // A cell outside the map, for a view with no place of its own.
    Cell Nowhere() const { return {minX_ - 10, minY_ - 10}; }

    const Block* At(int x, int y) const {
        if (x < minX_ || x > maxX_ || y < minY_ || y > maxY_) {
            return nullptr;
        }
        size_t i = Index(x, y);
        return broken_[i] ? nullptr : cells_[i];
    }
    bool Solid(int x, int y) const {
        const Block* b = At(x, y);
        return b && b->solid;
    }
    // Whether the block stops a body, in the view the moves are tried in: with a breaking view
    // set, the breakable blocks within tap reach of its origin, from its lowest row up, are
    // taken as broken (the player clears its way before it moves).
    bool Stops(int x, int y) const {
        const Block* b = At(x, y);
        if (!b || !b->solid) {
            return false;
        }
        if (!b->breakable) {
            return true;
        }
        // The place a move starts from was broken open to get there.
        if (x == origin_.first && (y == origin_.second || y == origin_.second + 1)) {
            return false;
        }
        return !(breaking_ && y >= breakFromRow_ && InTapReach(origin_, {x, y}));
    }
    // Moves from `origin` through the world as it stands.
    void ViewFrom(Cell origin) {
        breaking_ = false;
        origin_ = origin;
    }
    void ViewBreaking(Cell origin, int fromRow) {
        breaking_ = true;
        origin_ = origin;
        breakFromRow_ = fromRow;
    }
    bool InTapReach(Cell from, Cell target) const;
    bool Break(int x, int y) {
        const Block* b = At(x, y);
        if (!b || !b->breakable) {
            return false;
        }
        broken_[Index(x, y)] = true;
        return true;
    }

    // Whether any cell the box overlaps passes the test (called with the cell).
    template <class Test>
    bool Any(const Box& box, Test test) const {
        int x0 = static_cast<int>(std::floor(box.left + kEps - 0.5f)) + 1;
        int x1 = static_cast<int>(std::ceil(box.right - kEps + 0.5f)) - 1;
        int y0 = static_cast<int>(std::floor(box.bottom + kEps - 0.5f)) + 1;
        int y1 = static_cast<int>(std::ceil(box.top - kEps + 0.5f)) - 1;
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                if (test(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }
    Box BodyAt(float centreX, float feetY) const {
        return {centreX - tuning_.bodyWidth / 2, centreX + tuning_.bodyWidth / 2, feetY,
                feetY + tuning_.bodyHeight};
    }
    Box BodyIn(Cell c) const {
        return BodyAt(static_cast<float>(c.first), static_cast<float>(c.second) - 0.5f);
    }
    bool Hits(const Box& box) const {
        return Any(box, [this](int x, int y) { return Stops(x, y); });
    }
    bool Free(Cell c) const { return !Hits(BodyIn(c)); }
    bool Climbing(Cell c) const {
        return Any(BodyIn(c), [this](int x, int y) {
            const Block* b = At(x, y);
            return b && b->climbable;
        });
    }
    bool Supported(Cell c) const {
        const Block* below = At(c.first, c.second - 1);
        return below && below->solid && !below->harmful;
    }
    bool AtRest(Cell c) const { return Supported(c) || Climbing(c); }

    // Where a body let go in this cell comes to rest, straight down; none when it falls out
    // or onto something that hurts.
    std::optional<Cell> Fall(Cell c) const {
        for (; c.second >= minY_ - kFallOutRows; --c.second) {
            if (!Free(c)) {
                return std::nullopt;
            }
            if (AtRest(c)) {
                return c;
            }
        }
        return std::nullopt;
    }

  private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>((y - minY_) * width_ + (x - minX_));
    }

    const Layout& layout_;
    const Tuning& tuning_;
    int minX_, maxX_, minY_, maxY_, width_;
    std::vector<const Block*> cells_;
    std::vector<bool> broken_;
    bool breaking_ = false;
    Cell origin_{std::numeric_limits<int>::min(), 0};
    int breakFromRow_ = 0;
};

bool World::InTapReach(Cell from, Cell target) const {
    const float chestX = static_cast<float>(from.first);
    const float chestY = static_cast<float>(from.second) + 0.5f;
    return DistanceToSquare(chestX, chestY, target, kReachMargin) < tuning_.tapReach - kReachMargin;
}

// A jump from a standing place: up on the real arc, the stick pushed towards `dir` from `start`
// seconds after take-off for `hold` seconds. Yields the ladders and vines grabbed on the way and
// the place it lands on.
struct JumpPlan {
    int dir;
    float offset;
    float start;
    float hold;
};

void Jump(const World& world, const Tuning& tuning, Cell from, const JumpPlan& plan,
          std::vector<Cell>& out) {
    float x = static_cast<float>(from.first) + plan.offset * static_cast<float>(plan.dir);
    float feet = static_cast<float>(from.second) - 0.5f;
    if (world.Hits(world.BodyAt(x, feet))) {
        return;
    }
    float vy = std::sqrt(2.0f * tuning.gravity * tuning.jumpHeight);
    const float bottom = static_cast<float>(world.minY() - kFallOutRows);
    for (float t = 0.0f; t < kFlightSeconds && feet > bottom; t += kStep) {
        const bool pushing = t >= plan.start && t < plan.start + plan.hold;
        const float vx = pushing ? static_cast<float>(plan.dir) * tuning.runSpeed : 0.0f;
        if (float nx = x + vx * kStep; !world.Hits(world.BodyAt(nx, feet))) {
            x = nx;
        }
        vy -= tuning.gravity * kStep;
        const float ny = feet + vy * kStep;
        if (!world.Hits(world.BodyAt(x, ny))) {
            feet = ny;
        } else if (vy > 0) {
            vy = 0;  // head against a ceiling
            continue;
        } else {
            const int row = static_cast<int>(std::floor(ny + 0.5f)) + 1;
            const int column = static_cast<int>(std::lround(x));
            const int other = column + (x > static_cast<float>(column) ? 1 : -1);
            for (int c : {column, other}) {
                const Cell landing{c, row};
                if (world.Supported(landing) && world.Free(landing)) {
                    out.push_back(landing);
                    return;
                }
            }
            return;
        }
        const Cell here{static_cast<int>(std::lround(x)),
                        static_cast<int>(std::floor(feet + 0.5f))};
        if (world.Climbing(here) && world.Free(here)) {
            out.push_back(here);
        }
    }
}

const std::vector<JumpPlan>& JumpPlans() {
    static const std::vector<JumpPlan> plans = [] {
        constexpr float kForever = std::numeric_limits<float>::infinity();
        std::vector<JumpPlan> all{{0, 0.0f, 0.0f, 0.0f}};
        for (int dir : {-1, 1}) {
            for (float offset : {0.0f, kEdgeOffset}) {
                for (float start : {0.0f, 0.25f}) {
                    for (float hold : {0.3f, kForever}) {
                        all.push_back({dir, offset, start, hold});
                    }
                }
            }
        }
        return all;
    }();
    return plans;
}

// Every place reachable from the places already known, in the world as it stands. Each move is
// tried as it is, then with the blocks in tap reach broken first: from the feet up (a tunnel,
// a shaft over the head) and from the row above the feet up (a step cut into a wall), and
// straight down through the floor.
void Spread(World& world, const Tuning& tuning, std::set<Cell>& stood) {
    std::deque<Cell> open(stood.begin(), stood.end());
    auto reach = [&](std::optional<Cell> c) {
        if (c && stood.insert(*c).second) {
            open.push_back(*c);
        }
    };
    std::vector<Cell> found;
    while (!open.empty()) {
        const Cell c = open.front();
        open.pop_front();
        world.ViewFrom(c);
        if (!world.Free(c)) {
            continue;
        }
        if (!world.AtRest(c)) {
            // Its floor was blasted since: the player drops from here.
            reach(world.Fall(c));
            continue;
        }
        found.clear();
        auto tryMoves = [&] {
            for (int dir : {-1, 1}) {
                const Cell side{c.first + dir, c.second};
                if (world.Free(side)) {
                    found.push_back(side);
                }
            }
            if (world.Climbing(c)) {
                const Cell up{c.first, c.second + 1};
                if (world.Free(up) && world.Climbing(up)) {
                    found.push_back(up);
                } else if (world.Free(up)) {
                    // The top of the ladder: the feet come level with its top and the player
                    // steps off sideways before it drops back.
                    for (int dir : {-1, 1}) {
                        const Cell off{up.first + dir, up.second};
                        if (world.Free(off)) {
                            found.push_back(off);
                        }
                    }
                }
                const Cell down{c.first, c.second - 1};
                if (world.Free(down)) {
                    found.push_back(down);
                }
            }
            if (world.Supported(c)) {
                for (const JumpPlan& plan : JumpPlans()) {
                    Jump(world, tuning, c, plan, found);
                }
            }
        };
        // Each view's moves come to rest in that view, with the blocks it broke gone.
        auto settle = [&](size_t from) {
            for (size_t i = from; i < found.size(); ++i) {
                const Cell f = found[i];
                if (world.Free(f)) {
                    reach(world.AtRest(f) ? std::optional<Cell>(f) : world.Fall(f));
                }
            }
        };
        tryMoves();
        settle(0);
        for (int fromRow : {c.second, c.second + 1}) {
            world.ViewBreaking(c, fromRow);
            const size_t first = found.size();
            tryMoves();
            settle(first);
        }
        world.ViewBreaking(c, c.second - 1);
        const size_t first = found.size();
        found.push_back({c.first, c.second - 1});
        settle(first);
    }
    world.ViewFrom(world.Nowhere());
}

// Breaks what the player can break for good from where it has stood: the key blocks within tap
// reach, and, for every TNT block its body touches, the blast and the chain it lights. True
// when anything new broke.
bool BreakAround(World& world, const Tuning& tuning, const std::set<Cell>& stood,
                 const std::vector<Cell>& keys) {
    bool changed = false;
    const int blast = static_cast<int>(std::ceil(tuning.blastRadius)) + 1;
    std::vector<Cell> fuses;
    for (const Cell& c : stood) {
        for (const Cell& key : keys) {
            if (world.At(key.first, key.second) && world.InTapReach(c, key)) {
                changed = world.Break(key.first, key.second) || changed;
            }
        }
        for (int dy : {0, 1}) {
            const Block* b = world.At(c.first, c.second + dy);
            if (b && b->tnt) {
                fuses.push_back({c.first, c.second + dy});
            }
        }
    }
    while (!fuses.empty()) {
        const Cell tnt = fuses.back();
        fuses.pop_back();
        if (!world.Break(tnt.first, tnt.second)) {
            continue;
        }
        changed = true;
        for (int dx = -blast; dx <= blast; ++dx) {
            for (int dy = -blast; dy <= blast; ++dy) {
                const Cell target{tnt.first + dx, tnt.second + dy};
                const Block* b = world.At(target.first, target.second);
                if (!b ||
                    DistanceToSquare(static_cast<float>(tnt.first), static_cast<float>(tnt.second),
                                     target, kReachMargin) >= tuning.blastRadius - kReachMargin) {
                    continue;
                }
                if (b->tnt) {
                    fuses.push_back(target);
                } else {
                    world.Break(target.first, target.second);
                }
            }
        }
    }
    return changed;
}

}  // namespace

Result Explore(const Layout& layout, const Tuning& tuning) {
    World world(layout, tuning);
    Result result;
    if (std::optional<Cell> start = world.Fall(layout.start)) {
        result.stood.insert(*start);
    }
    auto keysLeft = [&] {
        std::vector<Cell> left;
        for (const Cell& k : layout.keys) {
            if (world.At(k.first, k.second)) {
                left.push_back(k);
            }
        }
        return left;
    };
    do {
        Spread(world, tuning, result.stood);
    } while (BreakAround(world, tuning, result.stood, layout.keys));
    result.keysLeft = keysLeft();
    for (const auto& [cell, block] : layout.blocks) {
        if (!world.At(cell.first, cell.second)) {
            result.broken.insert(cell);
        }
    }
    const int reach = static_cast<int>(std::lround(tuning.attackReach));
    for (const Cell& h : layout.hostiles) {
        bool met = false;
        for (int dx = -reach; dx <= reach && !met; ++dx) {
            for (int dy = -1; dy <= 1 && !met; ++dy) {
                met = result.stood.count({h.first + dx, h.second + dy}) > 0;
            }
        }
        if (!met) {
            result.hostilesLeft.push_back(h);
        }
    }
    return result;
}

}  // namespace level_reach
