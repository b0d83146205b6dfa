// A jump out of a pit one block wide and one deep, through the real executable from the main
// menu of a fresh data directory: the script digs the pit in level 1, holds the joystick
// against the pit's right wall and taps jump with a second finger, as a touch player does. The
// kept scenes show the player on the pit's floor against the wall, then above the rim, then on
// the grass beyond. The script may only do what fingers do, and keep pictures and scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Json.hpp"
#include "support/SceneDump.hpp"
#include "support/ScriptedRun.hpp"

namespace {

const std::filesystem::path kScript = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                      "tests" / "play" / "moves" / "pit-jump.txt";

// The player's feet in a kept scene.
engine::Json PlayerAt(const std::filesystem::path& dump) {
    const engine::Json scene = scene_dump::Read(dump);
    if (!scene.is_object()) {
        return nullptr;
    }
    const engine::Json* player = scene_dump::FindObject(scene["objects"], "Player");
    return player ? (*player)["position"] : nullptr;
}

}  // namespace

TEST(PitJumpPlay, AJumpWithTheJoystickHeldIntoThePitWallLeavesThePit) {
    for (const std::string& line : ScriptedRun::LinesBeyond(
             kScript,
             {"touch", "tap", "tap-world", "wait", "wait-seconds", "screenshot", "dump"})) {
        ADD_FAILURE() << "not a touch player's doing: " << line;
    }

    ScriptedRun run;
    ASSERT_NO_FATAL_FAILURE(run.Play(kScript));

    // The grass row's top is at y -0.5; the broken cell at x 2 leaves a pit down to -1.5.
    const engine::Json inPit = PlayerAt(run.dir() / "in-pit.json");
    ASSERT_TRUE(inPit.is_array()) << "no scene kept in the pit";
    EXPECT_NEAR(inPit[1].get<float>(), -1.5f, 0.05f) << "not on the pit's floor";
    EXPECT_GT(inPit[0].get<float>(), 2.0f) << "not pushing against the right wall";
    EXPECT_LT(inPit[0].get<float>(), 2.5f);

    const engine::Json jumped = PlayerAt(run.dir() / "jumped.json");
    ASSERT_TRUE(jumped.is_array());
    EXPECT_GT(jumped[1].get<float>(), -0.5f) << "the jump did not lift the player over the rim";

    const engine::Json out = PlayerAt(run.dir() / "out.json");
    ASSERT_TRUE(out.is_array());
    EXPECT_NEAR(out[1].get<float>(), -0.5f, 0.05f) << "not standing on the grass";
    EXPECT_GT(out[0].get<float>(), 3.0f) << "still in the pit";
}
