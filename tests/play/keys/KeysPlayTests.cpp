// The first level won with the keyboard alone, through the real executable from the main menu
// of a fresh data directory, on several seeds: Return and Escape walk the menus, the movement
// keys walk, K breaks the treasure block under the target frame, the number keys and E eat the
// meal it held, J strikes. The script may only press keys, wait, and keep pictures and scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "game/data/UserData.hpp"
#include "support/SceneDump.hpp"
#include "support/ScriptedRun.hpp"

namespace {

const std::filesystem::path kScript = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                      "tests" / "play" / "keys" / "level-01.txt";

// The item ids the level bag holds.
std::vector<int> Held(const UserData& saved) {
    std::vector<int> ids;
    for (const ItemData& slot : saved.itemDatas) {
        if (slot.HasData()) {
            ids.push_back(slot.id);
        }
    }
    return ids;
}

class KeysPlay : public ::testing::TestWithParam<int> {};

}  // namespace

// Both scripts beside this file are a keyboard player's alone.
TEST(KeysPlayScript, HoldsOnlyWhatAKeyboardPlayerDoes) {
    for (const char* name : {"level-01.txt", "hunger.txt"}) {
        SCOPED_TRACE(name);
        for (const std::string& line :
             ScriptedRun::LinesBeyond(kScript.parent_path() / name,
                                      {"key", "wait", "wait-seconds", "screenshot", "dump"})) {
            ADD_FAILURE() << "not a keyboard player's doing: " << line;
        }
    }
}

TEST_P(KeysPlay, TheKeyboardAloneWinsTheFirstLevelFromTheMainMenu) {
    ScriptedRun run;
    ASSERT_NO_FATAL_FAILURE(run.Play(kScript, "--lang zh", GetParam()));
    const UserData saved = run.Saved();
    EXPECT_TRUE(saved.guideComplete);
    EXPECT_EQ(saved.level, 2) << "the level was not won";
    EXPECT_GT(saved.gold, 0) << "the reward was not paid";
    // The treasure's meal was eaten on the keys; the sword is still in the bag.
    EXPECT_EQ(Held(saved), std::vector<int>{101});

    // The keys brought out the target frame on the play field, as a pad does, and the
    // tutorial's first food brought the tip on eating, in the words of the keys.
    const engine::Json ate = scene_dump::Read(run.dir() / "keys-ate.json");
    ASSERT_TRUE(ate.is_object()) << "no scene kept after eating";
    const engine::Json* frame = scene_dump::FindObject(ate["objects"], "WorldTarget");
    const engine::Json* tip = scene_dump::FindObject(ate["objects"], "TipsText");
    ASSERT_TRUE(frame && tip);
    EXPECT_TRUE((*frame)["active"].get<bool>()) << "the keyboard's target frame is hidden";
    EXPECT_TRUE((*tip)["active"].get<bool>());
    EXPECT_NE(tip->dump().find("拿到食物了：饿了就用数字键选中它，按 E"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeysPlay, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Seed" + std::to_string(info.param);
                         });
