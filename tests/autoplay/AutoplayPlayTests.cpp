// The autoplayer through the real executable, headless: from the main menu it wins every
// shipped level, each from a record that stands at that level and is otherwise new, on a few
// seeds, and the record then shows the level counter moved on. With a human's reaction time it
// still wins the first levels. A new sandbox world it lives through to the morning of day 2,
// and the world saved then holds the bed it made and slept in. What counts is the run's exit status
// and the saved record, as for a player; the closing line only reports. The full matrix of seeds is
// scripts/prove-levels.sh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.hpp"
#include "game/world/MapData.hpp"

#include "support/ScriptedRun.hpp"
#include "support/ShippedLevels.hpp"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome Autoplay(ScriptedRun& run, const std::string& mode, int seed,
                 const std::string& options = "") {
    const std::string cmd = "cd '" + run.dir().string() +
                            "' && CI=true '" BLOCKFIELD_EXECUTABLE "' --headless --seed " +
                            std::to_string(seed) + " --data-dir data --autoplay " + mode + " " +
                            options + " --frames 100000 </dev/null >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    o.out = ScriptedRun::ReadAll(run.dir() / "out.txt");
    o.err = ScriptedRun::ReadAll(run.dir() / "err.txt");
    return o;
}

// A few seeds per level keep the suite's cost down; each plays a different run of the level
// (creatures wander and drops fall by the seed).
const std::vector<int> kSeeds = {1, 2};

class AutoplayLevel : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayLevel, WinsItFromTheMainMenu) {
    const int level = GetParam();
    for (int seed : kSeeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ScriptedRun run;
        if (level > 1) {
            ASSERT_NO_FATAL_FAILURE(run.StartAtLevel(level));
        }
        const Outcome o = Autoplay(run, "level", seed);
        EXPECT_EQ(o.status, 0) << o.out << o.err.substr(0, 2000);
        EXPECT_NE(o.out.find("autoplay: won after"), std::string::npos) << o.out;
        EXPECT_EQ(run.Saved().level, level + 1) << "the level was not won";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, AutoplayLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// Every decision a quarter of a second late, and each jump and tap up to an eighth of a second
// earlier or later than that: the first levels are still won.
TEST(AutoplayHandicap, AHumansReactionTimeStillWinsTheFirstLevels) {
    for (int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ScriptedRun run;
        if (level > 1) {
            ASSERT_NO_FATAL_FAILURE(run.StartAtLevel(level));
        }
        const Outcome o = Autoplay(run, "level", 1, "--autoplay-reaction 0.25");
        EXPECT_EQ(o.status, 0) << o.out << o.err.substr(0, 2000);
        EXPECT_EQ(run.Saved().level, level + 1);
    }
}

// Item ids: the bed, and the swords from the wooden to the best.
constexpr int kBed = 22;
constexpr int kFirstSword = 101;
constexpr int kLastSword = 104;

// From nothing: wood for planks, a workbench, a sword, woollies hunted for meat and wool, the
// meat cooked and a bed made at the bench, and the bed slept in when night falls. Sleeping
// moves the clock to 7:00 of the next day and saves the world; the saved world is the proof.
TEST(AutoplaySandbox, SurvivesANewWorldToTheMorningOfDayTwo) {
    for (int seed : kSeeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ScriptedRun run;
        const Outcome o = Autoplay(run, "sandbox", seed);
        EXPECT_EQ(o.status, 0) << o.out << o.err.substr(0, 2000);
        EXPECT_NE(o.out.find("autoplay: won after"), std::string::npos) << o.out;
        engine::PreferenceStore store(run.dir() / "data" / "prefs.sqlite3");
        int typeErrors = 0;
        const std::optional<MapData> world =
            MapData::FromText(store.GetString("MapData", ""), typeErrors);
        ASSERT_TRUE(world) << "no world was saved";
        EXPECT_EQ(world->sandBoxDay, 2);
        EXPECT_NEAR(world->sandBoxTime / 360.0f * 24.0f, 7.0f, 0.1f) << "not saved by a sleep";
        EXPECT_NE(std::find(world->blockIDs.begin(), world->blockIDs.end(), kBed),
                  world->blockIDs.end())
            << "no bed in the world";
        const std::vector<ItemData>& bag = run.Saved().sandBoxItemDatas;
        EXPECT_TRUE(std::any_of(bag.begin(), bag.end(), [](const ItemData& slot) {
            return slot.id >= kFirstSword && slot.id <= kLastSword;
        })) << "no sword made";
    }
}

}  // namespace
