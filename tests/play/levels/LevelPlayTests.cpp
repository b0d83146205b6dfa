// Every level won by play: each script level-NN.txt beside this file starts at the main menu and
// plays level NN through the real executable, headless, with only what a player can do. Level 1
// starts from an empty data directory (the whole tutorial); every other level from a record that
// stands at that level and is otherwise new. The saved record must then show the level counter
// moved on and the level's reward paid. The scripts under tutorial/ play level 1 from an empty
// data directory the other ways a new player may take through the tutorial (on the keyboard,
// the shambler before the treasure). Each script is a test of its own, so they run in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Json.hpp"
#include "game/data/UserData.hpp"
#include "support/ScriptedRun.hpp"

namespace {

const std::filesystem::path& ScriptDir() {
    static const std::filesystem::path dir =
        std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." / "tests" / "play" / "levels";
    return dir;
}

std::string ScriptName(int level) {
    return std::string("level-") + (level < 10 ? "0" : "") + std::to_string(level) + ".txt";
}

// The levels the game ships: one per map file Map_<n>.json.
std::vector<int> ShippedLevels() {
    std::vector<int> levels;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "levels")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".json" && stem.rfind("Map_", 0) == 0) {
            levels.push_back(std::stoi(stem.substr(4)));
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

int RewardOf(int level) {
    const engine::Json table = engine::Json::parse(ScriptedRun::ReadAll(
        std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "tables" / "LevelRewardConfig.json"));
    for (const engine::Json& row : table["configs"]) {
        if (row["Level"] == level) {
            return row["RewardCount"];
        }
    }
    return 0;
}

std::vector<std::string> TutorialScripts() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ScriptDir() / "tutorial")) {
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LevelScripts, EveryShippedMapHasItsPlayScriptAndReward) {
    const std::vector<int> levels = ShippedLevels();
    ASSERT_FALSE(levels.empty());
    for (int level : levels) {
        EXPECT_TRUE(std::filesystem::exists(ScriptDir() / ScriptName(level)))
            << "no play script for level " << level;
        EXPECT_GT(RewardOf(level), 0) << "no reward row for level " << level;
    }
}

// The same script, seed and data give the same play whatever else the machine does: two runs
// of level 6 side by side, each loading the machine for the other, show the same picture at a
// fixed frame and end on the same scene, byte for byte.
TEST(LevelScripts, TwoRunsOfOneScriptSideBySidePlayAlike) {
    constexpr int kLevel = 6;
    constexpr int kPictureFrame = 900;
    ScriptedRun runs[2];
    for (ScriptedRun& run : runs) {
        ASSERT_NO_FATAL_FAILURE(run.StartAtLevel(kLevel));
        std::ofstream(run.dir() / "play.txt")
            << ScriptedRun::ReadAll(ScriptDir() / ScriptName(kLevel))
            << "\nscreenshot end.png\ndump end.json\n";
    }
    const std::string options =
        "--screenshot mid.png --frame " + std::to_string(kPictureFrame) + " --frames 1000000";
    std::thread beside([&] { runs[1].Play(runs[1].dir() / "play.txt", options); });
    runs[0].Play(runs[0].dir() / "play.txt", options);
    beside.join();
    for (const char* file : {"mid.png", "end.png", "end.json"}) {
        const std::string first = ScriptedRun::ReadAll(runs[0].dir() / file);
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == ScriptedRun::ReadAll(runs[1].dir() / file))
            << file << " differs between the runs";
    }
    EXPECT_EQ(runs[0].Saved().level, kLevel + 1);
}

class LevelPlay : public ::testing::TestWithParam<int> {};

TEST_P(LevelPlay, ItsScriptWinsItFromTheMainMenu) {
    const int level = GetParam();
    ScriptedRun run;
    if (level > 1) {
        ASSERT_NO_FATAL_FAILURE(run.StartAtLevel(level));
    }
    ASSERT_NO_FATAL_FAILURE(run.Play(ScriptDir() / ScriptName(level)));
    const UserData saved = run.Saved();
    EXPECT_EQ(saved.level, level + 1) << "the level was not won";
    EXPECT_GE(saved.gold, RewardOf(level)) << "the reward was not paid";
}

class TutorialPath : public ::testing::TestWithParam<std::string> {};

TEST_P(TutorialPath, WinsTheFirstLevelFromAFreshSave) {
    ScriptedRun run;
    ASSERT_NO_FATAL_FAILURE(run.Play(ScriptDir() / "tutorial" / (GetParam() + ".txt")));
    const UserData saved = run.Saved();
    EXPECT_TRUE(saved.guideComplete);
    EXPECT_EQ(saved.level, 2) << "the level was not won";
    EXPECT_GE(saved.gold, RewardOf(1)) << "the reward was not paid";
}

INSTANTIATE_TEST_SUITE_P(Shipped, TutorialPath, ::testing::ValuesIn(TutorialScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Shipped, LevelPlay, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
