// The light map on small grids drawn as text, and its one-cell updates checked against a fill
// from scratch over many random changes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/world/LightMap.hpp"

namespace {

using Cell = LightMap::Cell;

// Rows top first: '.' open, '#' solid, '%' see-through, '*' a torch. Lower-left cell is (0, 0).
LightMap Grid(const std::vector<std::string>& rows) {
    // Needs at least one row, as the width is taken from the first. Characters other than the
    // three named in the chain below count as open.
    LightMap map;
    int height = static_cast<int>(rows.size());
    map.Reset(0, 0, static_cast<int>(rows[0].size()), height);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++x) {
            char c = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
            Cell cell = c == '#'   ? Cell::Solid
                        : c == '%' ? Cell::SeeThrough
                        : c == '*' ? Cell::Emitter
                                   : Cell::Open;
            // Text runs downwards and y upwards, so the row is flipped: with 5 rows, row 0 lands
            // at y 4 and row 4 at y 0.
            map.PutCell(x, height - 1 - r, cell);
        }
    }
    // The light is filled once, after the last cell is in place. The tests then change cells
    // through SetCell, which has to keep the light right by itself.
    map.Rebuild();
    return map;
}

// Compares both kinds of light but not the cells themselves. The bounds come from the first map,
// so both must have the same size.
bool SameLight(const LightMap& a, const LightMap& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.SkyAt(x, y) != b.SkyAt(x, y) || a.BlockAt(x, y) != b.BlockAt(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(LightMapTest, DaylightFallsDownOpenShaftsAndStaysOutOfCaves) {
    LightMap map = Grid({
        ".......",
        "###.###",
        "###.###",
        "#.....#",
        "#######",
    });
    EXPECT_EQ(map.SkyAt(0, 4), LightMap::kMaxLight);
    EXPECT_EQ(map.SkyAt(3, 2), LightMap::kMaxLight) << "the shaft is lit to its foot";
    EXPECT_EQ(map.SkyAt(3, 1), LightMap::kMaxLight);
    // Each sideways step through open cells costs 1: from (3, 1) to (1, 1) is two steps. Straight
    // down the shaft costs nothing.
    EXPECT_EQ(map.SkyAt(1, 1), LightMap::kMaxLight - 2) << "two steps sideways from the foot";
    // Entering a solid cell costs 4 instead of 1, even directly below full daylight.
    EXPECT_EQ(map.SkyAt(0, 3), LightMap::kMaxLight - 4) << "a solid cell under open sky";
    EXPECT_LT(map.SkyAt(0, 2), map.SkyAt(0, 3)) << "light fades going into the ground";
    EXPECT_EQ(map.SkyAt(3, 9), LightMap::kMaxLight) << "above the grid is open sky";
    // Outside the grid the answer depends on the side: full light above the top row, none below
    // the bottom one.
    EXPECT_EQ(map.SkyAt(3, -1), 0);
}

TEST(LightMapTest, ATorchLightsACaveAndFadesThroughRock) {
    LightMap map = Grid({
        "#########",
        "#########",
        "#...*...#",
        "#########",
    });
    EXPECT_EQ(map.SkyAt(4, 1), 0) << "no daylight in a closed cave";
    EXPECT_EQ(map.BlockAt(4, 1), LightMap::kEmitterLight);
    // Three open steps from the torch at x 4 to x 1 cost 3. Going up instead, each of the two rock
    // cells costs 4, which gives 4 and then 8 below.
    EXPECT_EQ(map.BlockAt(1, 1), LightMap::kEmitterLight - 3);
    EXPECT_EQ(map.BlockAt(4, 2), LightMap::kEmitterLight - 4);
    EXPECT_EQ(map.BlockAt(4, 3), LightMap::kEmitterLight - 8);

    map.SetCell(4, 1, Cell::Open);
    EXPECT_EQ(map.BlockAt(1, 1), 0) << "a torch taken away takes its light";
}

TEST(LightMapTest, ARoofDarkensTheShaftBelowAndOpeningItAgainRestoresIt) {
    LightMap map = Grid({
        ".....",
        "##.##",
        "##.##",
        "##.##",
        "##.##",
        "#####",
    });
    LightMap before = map;
    // Plugs the top cell of the shaft, which runs from y 4 down to y 1. The foot can then only get
    // light that has passed through rock, so it must be below the maximum.
    map.SetCell(2, 4, Cell::Solid);
    EXPECT_LT(map.SkyAt(2, 1), LightMap::kMaxLight);
    map.SetCell(2, 4, Cell::Open);
    // Compared over the whole grid, so a shadow left behind anywhere would show, not just one in
    // the shaft.
    EXPECT_TRUE(SameLight(map, before));
}

TEST(LightMapTest, OneCellUpdatesAgreeWithAFillFromScratch) {
    // A fixed seed repeats the same changes on each run, so a step number in a failure message can
    // be reached again.
    std::mt19937 random(11);
    LightMap live = Grid({
        "..........................",
        "..........%%%.............",
        ".....*....%%%.............",
        "##########..######...#####",
        "####################.#####",
        "#######........#####.#####",
        "#######...*....#####.#####",
        "##########################",
    });
    const Cell kinds[] = {Cell::Open, Cell::SeeThrough, Cell::Solid, Cell::Emitter};
    for (int step = 0; step < 400; ++step) {
        int x = std::uniform_int_distribution<int>(0, live.width() - 1)(random);
        int y = std::uniform_int_distribution<int>(0, live.height() - 1)(random);
        // Torches are rare, as in a real world.
        int kind = std::uniform_int_distribution<int>(0, 9)(random);
        // Out of ten draws, 0 to 3 give open, 4 and 5 see-through, 6 to 8 solid and 9 a torch. The
        // cell may already be of the drawn kind, so changes that alter nothing are tried too.
        Cell cell = kinds[kind < 4 ? 0 : kind < 6 ? 1 : kind < 9 ? 2 : 3];
        live.SetCell(x, y, cell);

        // Only the copy is refilled. The live map carries its light through all 400 updates, so an
        // error made in one step is not wiped out before the next.
        LightMap fresh = live;
        fresh.Rebuild();
        ASSERT_TRUE(SameLight(live, fresh)) << "step " << step << " at " << x << "," << y;
    }
}

}  // namespace
