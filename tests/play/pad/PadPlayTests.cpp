// The first level won with a gamepad alone, through the real executable from the main menu of
// a fresh data directory: the pad's buttons walk the menus, its sticks walk and aim, its
// trigger breaks the treasure block, and the saved record shows the tutorial done and the
// level won. The script may only wait, take pictures and use the pad.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/data/UserData.hpp"
#include "support/ScriptedRun.hpp"

namespace {

const std::filesystem::path kScript = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                      "tests" / "play" / "pad" / "level-01.txt";

}  // namespace

TEST(PadPlay, APadAloneWinsTheFirstLevelFromTheMainMenu) {
    std::ifstream in(kScript);
    ASSERT_TRUE(in) << kScript;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        EXPECT_TRUE(verb.empty() || verb[0] == '#' || verb == "pad" || verb == "wait" ||
                    verb == "wait-seconds" || verb == "screenshot")
            << "not a pad player's doing: " << line;
    }

    ScriptedRun run;
    ASSERT_NO_FATAL_FAILURE(run.Play(kScript));
    const UserData saved = run.Saved();
    EXPECT_TRUE(saved.guideComplete);
    EXPECT_EQ(saved.level, 2) << "the level was not won";
    EXPECT_GT(saved.gold, 0) << "the reward was not paid";
}
