// The saved world's text, written and read without a JSON tree: the writer's text is the JSON
// value's text to the byte, so saves of older and newer games read each other, and the reader
// reads a text as the JSON library does (last of a twice-named member, other members passed
// over at any depth, a vector's missing coordinates 0).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.hpp"
#include "game/world/MapData.hpp"

using engine::Vector3;

namespace {

class MapDataTextTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
};

MapData World(int columns) {
    MapData d;
    d.sandBoxTime = 131.25f;
    d.sandBoxDay = 12;
    d.playerPosition = {-0.0f, 3.4f, 0.0f};
    d.playerRebirthPoint = {-12.5f, 1.0f, 0.0f};
    d.monsterPositions = {{4.75f, 2.0f, 0.0f}, {-30.1f, 0.5f, -0.0f}};
    d.monsterTypes = {"Enemey_2", "Neutral_0"};
    d.monsterHP = {0.0f, 7.3f};
    for (int x = -columns / 2; x < columns / 2; ++x) {
        for (int y = -20; y < -17; ++y) {
            d.blockPositions.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
            d.blockIDs.push_back((x * 7 + y) & 15);
        }
    }
    return d;
}

}  // namespace

TEST_F(MapDataTextTest, TheWrittenTextIsTheJsonValueText) {
    const float inf = std::numeric_limits<float>::infinity();
    MapData awkward = World(4);
    awkward.sandBoxTime = 1e20f;
    awkward.sandBoxDay = std::numeric_limits<int>::max();
    awkward.playerPosition = {3e10f, -1e-7f, 99999.5f};
    awkward.playerRebirthPoint = {inf, std::nanf(""), 16777218.0f};
    awkward.monsterHP = {-0.0f, 0.1f};
    awkward.monsterTypes = {"say \"hi\"\n", "和"};
    awkward.blockIDs.back() = std::numeric_limits<int>::min();
    MapData noLists;
    noLists.sandBoxTime = 0.02f;
    for (const MapData& record : {MapData{}, noLists, World(2), World(300), awkward}) {
        EXPECT_EQ(record.ToText(), record.ToJson().dump());
    }
}

TEST_F(MapDataTextTest, ASavedWorldReadsBackCleanAndUnchanged) {
    for (const MapData& saved : {MapData{}, World(2), World(2000)}) {
        const std::string text = saved.ToText();
        int errors = 0;
        std::optional<MapData> read = MapData::FromText(text, errors);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(read->BlockCount(), saved.BlockCount());
        EXPECT_EQ(read->CreatureCount(), saved.CreatureCount());
        EXPECT_EQ(read->ToText(), text);
    }
}

TEST_F(MapDataTextTest, ATextReadsAsTheJsonLibraryReadsIt) {
    struct Case {
        const char* text;
        int errors;
        size_t blocks;
        Vector3 firstBlock;
        int firstID;
        Vector3 player;
        int day;
    };
    const Case cases[] = {
        // A vector's missing coordinates are 0.
        {R"({"blockPositions":[{"y":2}],"blockIDs":[3],"playerPosition":{"z":1}})",
         0,
         1,
         {0, 2, 0},
         3,
         {0, 0, 1},
         0},
        // The last of a twice-named member counts, in the record and in a vector.
        {R"({"blockIDs":[9,9],"blockPositions":[{"x":"a","x":1,"y":-1}],"blockIDs":[4],
             "sandBoxDay":"two","sandBoxDay":2})",
         0,
         1,
         {1, -1, 0},
         4,
         {},
         2},
        // Other members, at any depth, are passed over however they look.
        {R"({"other":{"blockIDs":[1],"x":[]},"playerPosition":{"x":5,"w":[{"y":{"y":9}}]},
             "blockPositions":[{"x":2,"q":{"x":"no"},"y":3}],"blockIDs":[6],"x":true})",
         0,
         1,
         {2, 3, 0},
         6,
         {5, 0, 0},
         0},
        // Of the wrong type: a whole number as a float, a list as a vector, an object as a
        // list, a text as a coordinate.
        {R"({"sandBoxDay":3.0,"playerPosition":[1,2,3],"monsterHP":{},
             "blockPositions":[{"x":"1"},{"x":1}],"blockIDs":[1,2]})",
         4,
         1,
         {1, 0, 0},
         2,
         {},
         0},
    };
    for (const Case& c : cases) {
        int errors = 0;
        std::optional<MapData> read = MapData::FromText(c.text, errors);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(errors, c.errors) << c.text;
        ASSERT_EQ(read->BlockCount(), c.blocks) << c.text;
        EXPECT_EQ(read->blockPositions[0].x, c.firstBlock.x) << c.text;
        EXPECT_EQ(read->blockPositions[0].y, c.firstBlock.y) << c.text;
        EXPECT_EQ(read->blockIDs[0], c.firstID) << c.text;
        EXPECT_EQ(read->playerPosition.x, c.player.x) << c.text;
        EXPECT_EQ(read->playerPosition.z, c.player.z) << c.text;
        EXPECT_EQ(read->sandBoxDay, c.day) << c.text;
    }

    // Not a record: refused whole, however much of it was read.
    const std::string cut = World(200).ToText();
    for (std::string text : {std::string(), std::string("5"), std::string("[{}]"),
                             std::string("{} {}"), std::string(R"({"blockIDs":[1,2)"),
                             cut.substr(0, cut.size() - 1), cut.substr(0, cut.size() / 2)}) {
        int errors = 0;
        EXPECT_FALSE(MapData::FromText(text, errors).has_value()) << text.substr(0, 40);
        EXPECT_EQ(errors, 0);
    }
}
