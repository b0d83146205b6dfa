/*
 * Finds the cheapest way across the grid with a Dijkstra search over the cells the feet can be in.
 * Route takes places off a queue ordered by cost and asks Moves for the steps leaving each one,
 * which gathers walks, jumps, climbs and digs. Blocks to break or place are noted in the step, but
 * the map is never changed, so later steps are still planned on the grid as it was read.
 */
#include "game/autoplay/AutoplayPlanner.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <tuple>

namespace {

// Rows from the feet to the top of the body at the top of a jump.
constexpr int kJumpTop = 3;
// Costs in about the seconds each move takes a player.
constexpr float kWalkCost = 1.0f;
constexpr float kClimbCost = 1.2f;
constexpr float kJumpCost = 1.5f;
constexpr float kBreakCost = 2.0f;
constexpr float kDigCost = 3.0f;
constexpr float kPlaceCost = 3.0f;
// A search over more places than this has lost its way (a sandbox world is 100 x 50).
constexpr size_t kMaxSettled = 20000;

}  // namespace

bool AutoplayPlanner::Clear(int x, int y0, int y1) const {
    for (int y = y0; y <= y1; ++y) {
        if (map_.Solid(x, y)) {
            return false;
        }
    }
    return true;
}

bool AutoplayPlanner::BodyFree(AutoplayCell feet) const {
    return Clear(feet.x, feet.y, feet.y + 1);
}

// A harmful block is no footing even when solid. The resting cell passes without a look at the
// grid, since what holds the body there is not a block.
bool AutoplayPlanner::Supported(AutoplayCell feet) const {
    if (resting_ && *resting_ == feet) {
        return true;
    }
    const AutoplayBlock& below = map_.At(feet.x, feet.y - 1);
    return below.solid && !below.harmful;
}

// The cell beneath counts too, so a body on top of the last rung can stay there and start down.
bool AutoplayPlanner::Climbing(AutoplayCell feet) const {
    return map_.Climbable(feet.x, feet.y) || map_.Climbable(feet.x, feet.y + 1) ||
           map_.Climbable(feet.x, feet.y - 1);
}

bool AutoplayPlanner::Standable(AutoplayCell feet) const {
    return BodyFree(feet) && (Supported(feet) || Climbing(feet));
}

bool AutoplayPlanner::InReach(AutoplayCell feet, AutoplayCell target) const {
    // The chest is one unit over the feet, which stand on the bottom edge of their cell.
    const float cx = static_cast<float>(feet.x);
    const float cy = static_cast<float>(feet.y) + 0.5f;
    // Measured to the target cell's edge, not its centre: from feet at (0, 0) a block at (3, 0) is
    // 2.5 across and 0 up, so tapReach_ must exceed 2.85.
    const float dx = std::max(std::fabs(cx - static_cast<float>(target.x)) - 0.5f, 0.0f);
    const float dy = std::max(std::fabs(cy - static_cast<float>(target.y)) - 0.5f, 0.0f);
    // A margin, since the body is rarely on its cell's centre line.
    return std::sqrt(dx * dx + dy * dy) < tapReach_ - 0.35f;
}

std::optional<AutoplayCell> AutoplayPlanner::Landing(AutoplayCell feet,
                                                     std::optional<AutoplayCell> gone) const {
    auto solid = [&](int x, int y) {
        return !(gone && gone->x == x && gone->y == y) && map_.Solid(x, y);
    };
    // Scans down row by row until something holds the body. With (0, 4) dug away and the next
    // solid block at (0, 2), a body let go in (0, 4) lands in (0, 3).
    for (AutoplayCell c = feet; c.y >= map_.minY() - 1; --c.y) {
        // The row over the first cell is where the body already is: a shaft dug on the way
        // down still stands in the map the route was planned on.
        if (solid(c.x, c.y) || (c.y != feet.y && solid(c.x, c.y + 1))) {
            return std::nullopt;
        }
        if (Climbing(c) && !(gone && Climbing(*gone) && c.y + 1 == gone->y)) {
            return c;
        }
        if (solid(c.x, c.y - 1)) {
            if (map_.At(c.x, c.y - 1).harmful) {
                return std::nullopt;
            }
            return c;
        }
    }
    return std::nullopt;
}

void AutoplayPlanner::Walks(AutoplayCell from, std::vector<Edge>& out) const {
    for (int d : {-1, 1}) {
        const AutoplayCell to{from.x + d, from.y};
        AutoplayStep step{AutoplayMove::Walk, from, to, {}, {}};
        bool blocked = false;
        for (int y = to.y; y <= to.y + 1; ++y) {
            const AutoplayBlock& b = map_.At(to.x, y);
            if (!b.solid) {
                continue;
            }
            // Reach is taken from the starting cell, because the breaking is done before the move;
            // one block that cannot be broken from there rules out this side.
            if (!b.breakable || !InReach(from, {to.x, y})) {
                blocked = true;
                break;
            }
            step.breaks.push_back({to.x, y});
        }
        if (blocked) {
            continue;
        }
        const float cost = kWalkCost + kBreakCost * static_cast<float>(step.breaks.size());
        if (Supported(to) || Climbing(to)) {
            out.push_back({step, cost});
            continue;
        }
        // Walking off an edge: the body comes down where the column below lets it.
        std::optional<AutoplayCell> land;
        // Right below an unsupported cell is either nothing solid or a harmful block; the latter
        // ends the loop at once with no landing. Rows under the grid read as air, so the row limit
        // is what stops a fall out of the map.
        for (AutoplayCell c{to.x, to.y - 1};; --c.y) {
            if (c.y < map_.minY() - 1 || map_.Solid(c.x, c.y)) {
                break;
            }
            if (Climbing(c) || map_.Solid(c.x, c.y - 1)) {
                if (!map_.At(c.x, c.y - 1).harmful) {
                    land = c;
                }
                break;
            }
        }
        if (land) {
            // A copy, because step must keep its level target for the bridge offered below.
            AutoplayStep fall = step;
            fall.to = *land;
            out.push_back({fall, cost + 0.2f * static_cast<float>(from.y - land->y)});
        }
        const AutoplayCell under{to.x, to.y - 1};
        if (canPlace_ && !map_.At(under.x, under.y).present && InReach(from, under)) {
            // The map still shows no block under this cell, so no jump is planned from it, but
            // another walk or bridge can follow.
            step.place = under;
            out.push_back({step, cost + kPlaceCost});
        }
    }
}

void AutoplayPlanner::Jumps(AutoplayCell from, std::vector<Edge>& out) const {
    // A ladder alone is no footing for a jump, and the two rows over the head must be open for the
    // rise.
    if (!Supported(from) || !Clear(from.x, from.y + 2, from.y + kJumpTop)) {
        return;
    }
    const int top = from.y + kJumpTop;
    for (int s : {-1, 1}) {
        for (int h = 2; h >= -4; --h) {
            const int maxD = h >= 2 ? 2 : (h >= 1 ? 3 : 4);
            for (int d = 1; d <= maxD; ++d) {
                if (d == 1 && h <= 0) {
                    continue;  // a walk, or a walk off the edge
                }
                const AutoplayCell to{from.x + s * d, from.y + h};
                if (!Standable(to) || !Clear(to.x, to.y, std::max(top, to.y + 1))) {
                    continue;
                }
                bool clear = true;
                for (int m = 1; m < d && clear; ++m) {
                    // Columns passed over need to be open only from the higher end upwards: a jump
                    // two up and two across clears a wall two rows high between them.
                    clear = Clear(from.x + s * m, std::max(from.y, to.y), top);
                }
                if (!clear) {
                    continue;
                }
                // Two up and two across costs 1.5 + 2 + 0.6 = 4.1; landing lower adds nothing.
                const float cost =
                    kJumpCost + kWalkCost * static_cast<float>(d) + 0.3f * std::max(h, 0);
                out.push_back({{AutoplayMove::Jump, from, to, {}, {}}, cost});
            }
        }
    }
}

void AutoplayPlanner::Moves(AutoplayCell from, std::vector<Edge>& out) const {
    Walks(from, out);
    Jumps(from, out);
    if (Climbing(from)) {
        const AutoplayCell up{from.x, from.y + 1};
        AutoplayStep step{AutoplayMove::Climb, from, up, {}, {}};
        // After the climb the head is in this row, so a solid block here must be broken first or
        // the climb is off.
        const AutoplayBlock& over = map_.At(from.x, from.y + 2);
        bool ok = !map_.Solid(from.x, from.y + 1);
        if (ok && over.solid) {
            ok = over.breakable && InReach(from, {from.x, from.y + 2});
            step.breaks.push_back({from.x, from.y + 2});
        }
        // The ladder carries the body until its feet leave the top rung.
        if (ok && (map_.Climbable(from.x, from.y) || map_.Climbable(from.x, from.y + 1))) {
            out.push_back({step, kClimbCost + kBreakCost * static_cast<float>(step.breaks.size())});
        }
        const AutoplayCell down{from.x, from.y - 1};
        if (!map_.Solid(down.x, down.y) && Standable(down)) {
            out.push_back({{AutoplayMove::Climb, from, down, {}, {}}, kClimbCost});
        }
    }
    const AutoplayCell below{from.x, from.y - 1};
    const AutoplayBlock& floor = map_.At(below.x, below.y);
    if (floor.solid && floor.breakable && InReach(from, below)) {
        // The dug cell is both where the fall starts and the block taken as gone. The cost is the
        // same however far the body drops.
        if (std::optional<AutoplayCell> land = Landing(below, below)) {
            out.push_back({{AutoplayMove::Dig, from, *land, {below}, {}}, kDigCost});
        }
    }
}

std::optional<std::vector<AutoplayStep>> AutoplayPlanner::Route(
    AutoplayCell start, const std::function<bool(AutoplayCell)>& goal) const {
    struct Visit {
        float cost;
        AutoplayStep via;
        bool settled = false;
    };
    std::map<long, Visit> visits;
    using Entry = std::tuple<float, int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    // The start's step leads to itself and is never returned, as the walk back stops there. Its
    // footing is not checked.
    visits[CellKey(start)] = {0.0f, {AutoplayMove::Walk, start, start, {}, {}}};
    open.emplace(0.0f, start.x, start.y);
    std::vector<Edge> edges;
    size_t settled = 0;
    while (!open.empty() && settled < kMaxSettled) {
        const auto [cost, x, y] = open.top();
        open.pop();
        const AutoplayCell at{x, y};
        Visit& visit = visits[CellKey(at)];
        // An improved place leaves its dearer entry in the queue: queued at 5 and then at 4, it is
        // settled at 4 and the 5 is dropped here.
        if (visit.settled || cost > visit.cost) {
            continue;
        }
        visit.settled = true;
        ++settled;
        // Tested on settling, not on discovery: every move has a positive cost, so this cost is
        // final and the first match is the cheapest.
        if (goal(at)) {
            std::vector<AutoplayStep> steps;
            for (AutoplayCell c = at; !(c == start);) {
                const AutoplayStep& via = visits[CellKey(c)].via;
                steps.push_back(via);
                c = via.from;
            }
            std::reverse(steps.begin(), steps.end());
            return steps;
        }
        edges.clear();
        Moves(at, edges);
        for (const Edge& e : edges) {
            auto [it, added] = visits.try_emplace(CellKey(e.step.to), Visit{cost + e.cost, e.step});
            if (!added) {
                // On equal cost the step found first is kept.
                if (it->second.settled || it->second.cost <= cost + e.cost) {
                    continue;
                }
                it->second = {cost + e.cost, e.step};
            }
            open.emplace(cost + e.cost, e.step.to.x, e.step.to.y);
        }
    }
    // Either the queue ran dry or the settled limit was hit, so nullopt does not prove that no
    // route exists.
    return std::nullopt;
}
