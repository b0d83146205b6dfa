// The autoplayer through the real executable, headless: from the main menu it wins every
// shipped level, each from a record that stands at that level and is otherwise new, on a few
// seeds, and the record then shows the level counter moved on. With a human's reaction time it
// still wins the first levels. What counts is the run's exit status and the saved record, as
// for a player; the closing line only reports. The full matrix of seeds is
// scripts/prove-levels.sh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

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

}  // namespace
