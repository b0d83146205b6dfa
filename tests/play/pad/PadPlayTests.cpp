// The first level won with a gamepad alone, through the real executable from the main menu of
// a fresh data directory: the pad's buttons walk the menus, its sticks walk and aim, its
// trigger breaks the treasure block, and the saved record shows the tutorial done and the
// level won. The walk alone moves the guide's finger from the joystick, which a pad player never
// touches, on to the block. The script may only wait, keep pictures and scenes, and use the pad.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Json.hpp"
#include "game/data/UserData.hpp"
#include "support/SceneDump.hpp"
#include "support/ScriptedRun.hpp"

namespace {

engine::Json AnchoredPosition(const engine::Json& object) {
    for (const engine::Json& component : object["components"]) {
        if (component["type"] == "RectTransform") {
            return component["anchoredPosition"];
        }
    }
    return nullptr;
}

const std::filesystem::path kScript = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                      "tests" / "play" / "pad" / "level-01.txt";

}  // namespace

TEST(PadPlay, APadAloneWinsTheFirstLevelFromTheMainMenu) {
    for (const std::string& line :
         ScriptedRun::LinesBeyond(kScript, {"pad", "wait", "wait-seconds", "screenshot", "dump"})) {
        ADD_FAILURE() << "not a pad player's doing: " << line;
    }

    ScriptedRun run;
    ASSERT_NO_FATAL_FAILURE(run.Play(kScript));
    const UserData saved = run.Saved();
    EXPECT_TRUE(saved.guideComplete);
    EXPECT_EQ(saved.level, 2) << "the level was not won";
    EXPECT_GT(saved.gold, 0) << "the reward was not paid";

    // At the end of the first walk the finger has left the joystick for the treasure block,
    // and its words show.
    const engine::Json walked = scene_dump::Read(run.dir() / "pad-walked.json");
    ASSERT_TRUE(walked.is_object()) << "no scene kept after the walk";
    const engine::Json* finger = scene_dump::FindObject(walked["objects"], "FingerRoot");
    const engine::Json* words = scene_dump::FindObject(walked["objects"], "FingerText");
    const engine::Json* joystick = scene_dump::FindObject(walked["objects"], "JoystickBG");
    ASSERT_TRUE(finger && words && joystick);
    EXPECT_NE(AnchoredPosition(*finger), AnchoredPosition(*joystick)) << "still on the joystick";
    EXPECT_LT(AnchoredPosition(*finger)[1].get<float>(), 2000.0f) << "the finger is hidden";
    EXPECT_TRUE((*words)["active"].get<bool>());
}
