// A 10,000-column sandbox world played through the real executable, by the scripts in
// tests/play/sandbox: made from the confirm step, walked a long way, a block broken under the
// player's feet, saved, loaded again and saved as it came back. Every save holds the whole
// world, the walk and the break included.
#include <cstdio>
#include <set>
#include <tuple>

#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

using engine::Json;
using namespace game_process;

namespace {

std::filesystem::path ScriptDir() {
    return std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." / "tests" / "play" / "sandbox";
}

using Cells = std::set<std::tuple<int, int, int>>;

Cells BlocksOf(const Json& world) {
    Cells cells;
    const Json& at = world.at("blockPositions");
    const Json& ids = world.at("blockIDs");
    for (size_t i = 0; i < at.size(); ++i) {
        cells.insert({at[i].at("x").get<int>(), at[i].at("y").get<int>(), ids[i].get<int>()});
    }
    return cells;
}

// "blocks items" of every save the log reports, in order.
std::vector<std::pair<int, int>> Saves(const std::string& log) {
    const std::string head = "Sandbox world and user data saved together: blocks ";
    std::vector<std::pair<int, int>> saves;
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        int blocks = 0, creatures = 0, items = 0;
        std::sscanf(log.c_str() + at + head.size(), "%d creatures %d items %d", &blocks, &creatures,
                    &items);
        saves.emplace_back(blocks, items);
    }
    return saves;
}

}  // namespace

TEST(WideWorldPlayTest, AWalkedWideWorldKeepsItsBrokenBlockThroughASaveAndALoad) {
    engine::Log::SetEchoToStderr(false);
    auto dir = MakeTempDir("wide-world");
    // The width is chosen where a new world would replace a saved one: make one first.
    std::ofstream(dir / "first.txt") << "wait 10\ntap SandBoxButton\nwait 30\nquit\n";
    Result first = RunExecutable(dir, "--data-dir data --script first.txt");
    ASSERT_EQ(first.status, 0) << first.err;

    auto play = [&](const std::string& script) {
        Result r = RunExecutable(
            dir, "--data-dir data --script '" + (ScriptDir() / script).string() + "'");
        EXPECT_EQ(r.status, 0) << script << ":\n" << r.err;
        engine::PreferenceStore store(dir / "data" / "prefs.sqlite3");
        return Json::parse(store.GetString("MapData", "null"));
    };
    const size_t logBefore = ReadAll(dir / "data" / "blockfield.log").size();
    const Json walked = play("wide-world.txt");
    ASSERT_TRUE(walked.is_object());
    const std::vector<std::pair<int, int>> saves =
        Saves(ReadAll(dir / "data" / "blockfield.log").substr(logBefore));
    ASSERT_GE(saves.size(), 2u);
    const auto [made, none] = saves.front();
    EXPECT_GT(made, 400'000) << "all 10,000 columns are saved, not only those in play";
    EXPECT_EQ(none, 0);
    EXPECT_EQ(saves.back().first, made - 1) << "one block broken";
    EXPECT_GT(saves.back().second, 0) << "and picked up";
    EXPECT_GT(walked.at("playerPosition").at("x").get<float>(), 100.0f) << "walked a long way";

    const Json reloaded = play("wide-world-reload.txt");
    ASSERT_TRUE(reloaded.is_object());
    EXPECT_EQ(BlocksOf(reloaded), BlocksOf(walked));
    EXPECT_FLOAT_EQ(reloaded.at("playerPosition").at("x").get<float>(),
                    walked.at("playerPosition").at("x").get<float>());
    std::filesystem::remove_all(dir);
}
