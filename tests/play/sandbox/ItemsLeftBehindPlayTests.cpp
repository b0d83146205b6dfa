// Dropped items in a wide sandbox world by play, through the executable: items-left-behind.txt
// beside this file breaks two blocks so their items drop, walks so far away that the chunk
// they lie in leaves the scene, walks back and picks them up. The dumps show the items and the
// blocks in the scene on the way; the save the script ends with counts the inventory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"
#include "support/SceneDump.hpp"

namespace {

bool Has(const engine::Json& object, const std::string& component) {
    for (const engine::Json& c : object["components"]) {
        if (c["type"] == component) {
            return true;
        }
    }
    return false;
}

struct Scene {
    std::vector<engine::Vector2> items;
    std::set<int> blockColumns;
};

void Collect(const engine::Json& objects, Scene& scene) {
    for (const engine::Json& object : objects) {
        const engine::Json& at = object["position"];
        if (Has(object, "BaseItem")) {
            scene.items.push_back({at[0].get<float>(), at[1].get<float>()});
        } else if (Has(object, "BaseBlock")) {
            scene.blockColumns.insert(static_cast<int>(std::lround(at[0].get<float>())));
        }
        Collect(object["children"], scene);
    }
}

// The dropped items and the block columns of the world's root in a dump.
Scene ReadScene(const std::filesystem::path& file) {
    const engine::Json dump = scene_dump::Read(file);
    Scene scene;
    if (dump.is_discarded()) {
        ADD_FAILURE() << "no dump " << file;
        return scene;
    }
    if (const engine::Json* world = scene_dump::FindObject(dump["objects"], "SandBoxMap")) {
        Collect((*world)["children"], scene);
    }
    return scene;
}

// The inventory count of the last save the log reports.
int LastSavedInventory(const std::string& log) {
    const std::string head = "Sandbox world and user data saved together: blocks ";
    const size_t at = log.rfind(head);
    int blocks = 0, creatures = 0, items = -1;
    if (at != std::string::npos) {
        std::sscanf(log.c_str() + at + head.size(), "%d creatures %d items %d", &blocks, &creatures,
                    &items);
    }
    return items;
}

}  // namespace

TEST(ItemsLeftBehindPlayTest, ItemsLyingWhereTheWorldLeftTheSceneAreThereToPickUpOnReturn) {
    engine::Log::SetEchoToStderr(false);
    const std::filesystem::path dir = MakeTempDir("items-left-behind");
    // The width is chosen where a new world would replace a saved one: make one first.
    std::ofstream(dir / "first.txt") << "wait 10\ntap SandBoxButton\nwait 30\nquit\n";
    const game_process::Result first =
        game_process::RunExecutable(dir, "--seed 1 --data-dir data --script first.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    const size_t logBefore = game_process::ReadAll(dir / "data" / "blockfield.log").size();

    const std::string script = (std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." / "tests" /
                                "play" / "sandbox" / "items-left-behind.txt")
                                   .string();
    const game_process::Result run =
        game_process::RunExecutable(dir, "--seed 1 --data-dir data --script '" + script + "'");
    ASSERT_EQ(run.status, 0) << run.err;

    const Scene dropped = ReadScene(dir / "dropped.json");
    ASSERT_FALSE(dropped.items.empty()) << "the broken blocks dropped their items";
    std::set<int> itemColumns;
    for (const engine::Vector2& item : dropped.items) {
        itemColumns.insert(static_cast<int>(std::lround(item.x)));
        ASSERT_TRUE(dropped.blockColumns.contains(static_cast<int>(std::lround(item.x))));
    }

    // Far away the ground under the items is out of the scene, and they lie where they lay.
    const Scene far = ReadScene(dir / "far.json");
    for (int column : itemColumns) {
        EXPECT_FALSE(far.blockColumns.contains(column)) << "column " << column << " is in play";
    }
    ASSERT_EQ(far.items.size(), dropped.items.size()) << "items fell out of the world";
    for (size_t i = 0; i < far.items.size(); ++i) {
        EXPECT_NEAR(far.items[i].x, dropped.items[i].x, 0.05f);
        EXPECT_NEAR(far.items[i].y, dropped.items[i].y, 0.05f);
    }

    // Back again, every one of them was picked up.
    EXPECT_TRUE(ReadScene(dir / "back.json").items.empty());
    const std::string log = game_process::ReadAll(dir / "data" / "blockfield.log");
    EXPECT_EQ(LastSavedInventory(log.substr(logBefore)), static_cast<int>(dropped.items.size()));

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
