// Every level won by play: each script level-NN.txt beside this file starts at the main menu and
// plays level NN through the real executable, headless, with only what a player can do. Level 1
// starts from an empty data directory (the whole tutorial); every other level from a record that
// stands at that level and is otherwise new. The saved record must then show the level counter
// moved on and the level's reward paid. The scripts under tutorial/ play level 1 from an empty
// data directory the other ways a new player may take through the tutorial (on the keyboard,
// the shambler before the treasure). Each script is a test of its own, so they run in parallel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "game/data/UserData.hpp"
#include "game/data/UserDataService.hpp"
#include "support/EngineFixture.hpp"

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

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int RewardOf(int level) {
    const engine::Json table = engine::Json::parse(ReadAll(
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

// The seed the level scripts were played in with: creatures wander by it, and a script's walks
// and strikes are timed to where they go. Named here, so a change of the default seed leaves
// the scripts' world as it was.
constexpr int kScriptSeed = 1;

// Plays a script on a data directory of its own and reads back the record it saved.
class ScriptedRun {
  public:
    ScriptedRun() : dir_(MakeTempDir("level")) {
        std::filesystem::create_directories(dir_ / "data");
    }
    ~ScriptedRun() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A record as a player who has just reached `level` has it: past its first start.
    void StartAtLevel(int level) {
        UserData record;
        record.isNewUserOnAddItem = false;
        record.level = level;
        engine::PreferenceStore store(Prefs());
        ASSERT_TRUE(store.SetString("UserDatas", UserDataService::SerializeUserData(record)));
    }
    // `options` go to the executable after the usual ones.
    void Play(const std::filesystem::path& script, const std::string& options = "") {
        const std::string cmd = "cd '" + dir_.string() +
                                "' && CI=true '" BLOCKFIELD_EXECUTABLE "' --headless --seed " +
                                std::to_string(kScriptSeed) + " --data-dir data --script '" +
                                script.string() + "' " + options + " </dev/null >out.txt 2>err.txt";
        const int raw = std::system(cmd.c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        ASSERT_EQ(status, 0) << script.filename() << " failed:\n" << ReadAll(dir_ / "err.txt");
    }
    UserData Saved() const {
        engine::PreferenceStore store(Prefs());
        EXPECT_TRUE(store.HasKey("UserDatas"));
        int typeErrors = 0;
        return UserData::FromJson(engine::Json::parse(store.GetString("UserDatas", "{}")),
                                  typeErrors);
    }

    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path Prefs() const { return dir_ / "data" / "prefs.sqlite3"; }

    std::filesystem::path dir_;
};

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
            << ReadAll(ScriptDir() / ScriptName(kLevel)) << "\nscreenshot end.png\ndump end.json\n";
    }
    const std::string options =
        "--screenshot mid.png --frame " + std::to_string(kPictureFrame) + " --frames 1000000";
    std::thread beside([&] { runs[1].Play(runs[1].dir() / "play.txt", options); });
    runs[0].Play(runs[0].dir() / "play.txt", options);
    beside.join();
    for (const char* file : {"mid.png", "end.png", "end.json"}) {
        const std::string first = ReadAll(runs[0].dir() / file);
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == ReadAll(runs[1].dir() / file)) << file << " differs between the runs";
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
