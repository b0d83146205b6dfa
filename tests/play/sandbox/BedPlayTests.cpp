// A bed made on the first day of a sandbox world, by play through the real executable:
// bed-on-day-one.txt beside this file hunts three woollies of seed 1's world for their wool,
// makes a workbench from a tree's log and the bed at it, and saves with P. The saved record must
// hold the bed and the saved world must still be on its first day.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

namespace {

constexpr int kBed = 22;

TEST(SandboxBed, ThreeWoolliesGiveTheWoolForABedOnTheFirstDay) {
    const std::filesystem::path dir = MakeTempDir("bed");
    std::filesystem::create_directories(dir / "data");
    const std::filesystem::path script = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                         "tests" / "play" / "sandbox" / "bed-on-day-one.txt";
    const game_process::Result run = game_process::RunExecutable(
        dir, "--seed 1 --data-dir data --script '" + script.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;

    engine::PreferenceStore store(dir / "data" / "prefs.sqlite3");
    const engine::Json user = engine::Json::parse(store.GetString("UserDatas", "{}"));
    int beds = 0;
    for (const engine::Json& slot : user["sandBoxItemDatas"]) {
        beds += slot["id"] == kBed ? slot["count"].get<int>() : 0;
    }
    EXPECT_EQ(beds, 1);
    const engine::Json world = engine::Json::parse(store.GetString("MapData", "{}"));
    EXPECT_EQ(world["sandBoxDay"], 1);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
