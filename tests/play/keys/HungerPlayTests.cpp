// Hunger read off the HUD by play, on the keyboard, on several seeds: the first level is
// started from a fresh data directory and the player waits away from the shambler while health
// drains. The scenes the script keeps show the drain line from the start, the warning once
// health is down to half (with nothing to point at before the treasure is broken), the pointer
// on the food once there is some (on the bar cell that holds it, or on the eat button while it
// is in hand), and the plain line again once the meal is eaten.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Json.hpp"
#include "support/SceneDump.hpp"
#include "support/ScriptedRun.hpp"

namespace {

const std::filesystem::path kScript = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                      "tests" / "play" / "keys" / "hunger.txt";

const std::string kDrainLine = "饥饿：生命每5秒 -1";

struct Hud {
    std::string line;
    bool pointerShown = false;
    engine::Json pointerAt;
    bool eatShown = false;
};

const engine::Json* Component(const engine::Json& object, const std::string& type) {
    for (const engine::Json& component : object["components"]) {
        if (component["type"] == type) {
            return &component;
        }
    }
    return nullptr;
}

Hud ReadHud(const std::filesystem::path& file) {
    const engine::Json scene = scene_dump::Read(file);
    Hud hud;
    const engine::Json* line = scene_dump::FindObject(scene["objects"], "HungerText");
    const engine::Json* pointer = scene_dump::FindObject(scene["objects"], "FoodPointer");
    const engine::Json* eat = scene_dump::FindObject(scene["objects"], "EdibleItemButton");
    EXPECT_TRUE(line && pointer && eat) << file;
    if (!line || !pointer || !eat) {
        return hud;
    }
    hud.line = (*Component(*line, "Text"))["text"];
    hud.pointerShown = (*pointer)["active"];
    hud.pointerAt = (*Component(*pointer, "RectTransform"))["anchoredPosition"];
    hud.eatShown = (*eat)["active"];
    return hud;
}

class HungerPlay : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(HungerPlay, TheHudSaysWhyHealthDrainsWarnsAndPointsAtTheFood) {
    ScriptedRun run;
    ASSERT_NO_FATAL_FAILURE(run.Play(kScript, "--lang zh", GetParam()));

    const Hud start = ReadHud(run.dir() / "hunger-line.json");
    EXPECT_EQ(start.line, kDrainLine) << "the drain and its cause show from the start";
    EXPECT_FALSE(start.pointerShown);

    const Hud starving = ReadHud(run.dir() / "hunger-no-food.json");
    EXPECT_EQ(starving.line, "好饿！生命在流失，快找吃的");
    EXPECT_FALSE(starving.pointerShown) << "no food anywhere: nothing to point at";

    // The meal and the sword take the first two cells, in the order they were picked up; with
    // each cell chosen in turn the pointer is once on the eat button, once on the meal's cell.
    bool onButton = false;
    bool onCell = false;
    for (const char* kept : {"hunger-food-in-hand-2.json", "hunger-food-in-hand-1.json"}) {
        SCOPED_TRACE(kept);
        const Hud fed = ReadHud(run.dir() / kept);
        EXPECT_EQ(fed.line, "好饿！生命在流失，快吃东西");
        ASSERT_TRUE(fed.pointerShown);
        const float y = fed.pointerAt[1].get<float>();
        if (fed.eatShown) {
            onButton = true;
            EXPECT_GT(y, 300.0f) << "not on the eat button above the sword";
        } else {
            onCell = true;
            EXPECT_LT(y, 200.0f) << "not on the item bar";
        }
    }
    EXPECT_TRUE(onButton && onCell);

    const Hud eaten = ReadHud(run.dir() / "hunger-fed.json");
    EXPECT_EQ(eaten.line, kDrainLine) << "a meal of 8 takes health back over half";
    EXPECT_FALSE(eaten.pointerShown);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HungerPlay, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Seed" + std::to_string(info.param);
                         });
