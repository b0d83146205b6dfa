// A sandbox death and rebirth by play: each script rebirth-seed-N.txt beside this file starts a
// new sandbox world with seed N from the main menu of a fresh data directory, stands still at
// the start until the world's hostile kills the player, takes the rebirth through a watched
// video and walks off. The dumps it writes show where the rebirth put the player and where the
// walk took it; the screenshots beside them are for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"
#include "support/SceneDump.hpp"

namespace {

using scene_dump::FindObject;

const std::filesystem::path& ScriptDir() {
    static const std::filesystem::path dir =
        std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." / "tests" / "play" / "sandbox";
    return dir;
}

// The seeds that have a script, read from the script names.
std::vector<int> ScriptedSeeds() {
    const std::string prefix = "rebirth-seed-";
    std::vector<int> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(ScriptDir())) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".txt" && stem.rfind(prefix, 0) == 0) {
            seeds.push_back(std::stoi(stem.substr(prefix.size())));
        }
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

// A dumped object that is a block a player cannot pass through: a solid collider.
bool IsSolidBlock(const engine::Json& object) {
    bool block = false;
    bool solid = false;
    for (const engine::Json& component : object["components"]) {
        block = block || component["type"] == "BaseBlock";
        solid = solid || (component.contains("isTrigger") && component["isTrigger"] == false);
    }
    return block && solid && object["active"] == true;
}

// The highest solid block of the column in the dumped world (trees' blocks included, if solid).
int TopSolidRow(const engine::Json& objects, int column) {
    int top = std::numeric_limits<int>::min();
    for (const engine::Json& object : objects) {
        const engine::Json& at = object["position"];
        if (IsSolidBlock(object) && std::lround(at[0].get<float>()) == column) {
            top = std::max(top, static_cast<int>(std::lround(at[1].get<float>())));
        }
        top = std::max(top, TopSolidRow(object["children"], column));
    }
    return top;
}

class SandboxRebirth : public ::testing::TestWithParam<int> {};

TEST_P(SandboxRebirth, ThePlayerIsRebornOnTheGroundAndWalksOff) {
    const int seed = GetParam();
    const std::filesystem::path dir = MakeTempDir("sandbox");
    std::filesystem::create_directories(dir / "data");
    const std::string script =
        (ScriptDir() / ("rebirth-seed-" + std::to_string(seed) + ".txt")).string();
    const game_process::Result run = game_process::RunExecutable(
        dir, "--seed " + std::to_string(seed) + " --data-dir data --script '" + script + "'");
    ASSERT_EQ(run.status, 0) << run.err;

    const engine::Json reborn = scene_dump::Read(dir / "reborn.json");
    const engine::Json walked = scene_dump::Read(dir / "walked.json");
    ASSERT_FALSE(reborn.is_discarded() || walked.is_discarded());
    const engine::Json* world = FindObject(reborn["objects"], "SandBoxMap");
    const engine::Json* player = FindObject(reborn["objects"], "Player");
    const engine::Json* walker = FindObject(walked["objects"], "Player");
    ASSERT_TRUE(world && player && walker);

    // A third of a second after the rebirth the player stands on the top block of the
    // origin's column.
    const int top = TopSolidRow((*world)["children"], 0);
    const float x = (*player)["position"][0];
    const float feet = (*player)["position"][1];
    EXPECT_NEAR(x, 0.0f, 0.5f);
    EXPECT_NEAR(feet, static_cast<float>(top) + 0.5f, 0.05f) << "top block at " << top;

    // Then it walks and jumps away, free, over the ground and not through it.
    const float walkedX = (*walker)["position"][0];
    const float walkedFeet = (*walker)["position"][1];
    const engine::Json* walkedWorld = FindObject(walked["objects"], "SandBoxMap");
    ASSERT_TRUE(walkedWorld);
    const int ground = TopSolidRow((*walkedWorld)["children"], std::lround(walkedX));
    EXPECT_GT(walkedX - x, 2.0f);
    EXPECT_GT(walkedFeet, static_cast<float>(ground) + 0.45f) << "top block at " << ground;

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Scripted, SandboxRebirth, ::testing::ValuesIn(ScriptedSeeds()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
