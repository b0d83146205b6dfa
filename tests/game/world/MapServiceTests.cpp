/*
 * Checks how a sandbox world is written to the MapData text and rebuilt from it, and how a level
 * number picks a map template. Save and Load hand the service the block root and the two creature
 * roots set up by the fixture. The stored text is read when the game starts, while objects appear
 * only when Load is called, so tests can look at the parsed data in between. A restart is StopGame
 * followed by StartWorld, which makes fresh roots.
 */
#include "game/world/MapService.hpp"

#include "engine/Engine.hpp"
#include "game/data/UserData.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/WorldFixture.hpp"

using engine::GameObject;
using engine::Json;
using engine::Vector3;

namespace {

// The service and the manager are looked up on each call because a restart within a test replaces
// them; a kept pointer would belong to the game that ended.
class MapServiceTest : public WorldFixture {
  protected:
    MapService* maps() { return Service<MapService>(); }
    MapManager* map() { return Manager<MapManager>(); }
    void Save() { maps()->SaveMapData(world, map()->monsterRoot.Get(), map()->neutralRoot.Get()); }
    void Load() {
        maps()->LoadMapDataToInstantiate(world, map()->monsterRoot.Get(), map()->neutralRoot.Get());
    }
    // Init runs before the creature is handed back, so a value the test then sets, such as a
    // health of 0, is not overwritten by it.
    OrganismBase* Spawn(ePoolType type, GameObject* root, Vector3 at) {
        GameObject* go = pools->Get(type, root);
        auto* creature = go->GetComponent<OrganismBase>();
        creature->Init();
        go->SetPosition(at);
        return creature;
    }
    // The blocks directly under the world root as (x, y, id), in child order.
    std::vector<std::tuple<float, float, int>> Blocks() const {
        // Blocks inside a structure are not listed, since only direct children are visited; a test
        // that needs them has to add them itself.
        std::vector<std::tuple<float, float, int>> out;
        for (GameObject* child : world->children()) {
            if (auto* block = child->GetComponent<BaseBlock>()) {
                out.emplace_back(child->position().x, child->position().y, block->itemID);
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(MapServiceTest, LevelMapsAreOrderedByTheirNumberAndRepeatAfterTheLast) {
    struct Case {
        const char* name;
        int number;
    };
    // The number counts only when it directly follows "Map_" and is ended by the end of the name
    // or an underscore. "Map_2_b" is therefore 2, while "Map_3x" and a name without digits give
    // -1.
    const Case names[] = {{"Map_1", 1}, {"Map_10", 10}, {"Map_2", 2}, {"Map_2_b", 2},
                          {"Map", -1},  {"Map_x", -1},  {"Map_", -1}, {"Map_3x", -1}};
    for (const Case& c : names) {
        EXPECT_EQ(MapService::MapTemplateNumber(c.name), c.number) << c.name;
    }

    // The shipped maps come sorted from the asset load.
    ASSERT_GE(maps()->GetMapCount(), 1);
    // Strictly rising, so two shipped maps with the same number would fail too. A plain sort by
    // name would put Map_10 before Map_2.
    for (int i = 1; i < maps()->GetMapCount(); ++i) {
        EXPECT_LT(MapService::MapTemplateNumber(maps()->mapTemplates[i - 1]->name()),
                  MapService::MapTemplateNumber(maps()->mapTemplates[i]->name()));
    }

    // Three maps: levels 1 to 4 play maps 1, 2, 10, then 1 again; one copy at a time.
    maps()->mapTemplates.clear();
    for (const char* name : {"Map_1", "Map_2", "Map_10"}) {
        maps()->mapTemplates.emplace_back(scene().CreateGameObject(name));
    }
    GameObject* parent = scene().CreateGameObject("Level");
    const char* expected[] = {"Map_1", "Map_2", "Map_10", "Map_1"};
    for (int level = 1; level <= 4; ++level) {
        maps()->userData->level = level;
        GameObject* copy = maps()->GetCurrentMapObject(parent);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), expected[level - 1]) << level;
        // The copy made for the previous level must be gone by now, or the count would grow with
        // the level.
        EXPECT_EQ(parent->childCount(), 1u);
    }
    maps()->DestroyCurrentMap();
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST_F(MapServiceTest, TheSavedWorldComesBackAfterARestartWithoutItsDroppedItems) {
    // The order matters: the block of id 25 becomes the second child of the root, which is where
    // the last checks look for it after the load.
    Place(0, -2, 0);
    Place(25, 3, 1);
    GameObject* tree = engine::Instantiate(eng->templates().Get("templates/structures/Tree"), world,
                                           Vector3{6, 1, 0});
    tree->GetComponent<BlockObject>()->Init();
    Drop(401, {0, 2, 0});
    OrganismBase* hostile = Spawn(ePoolType::Enemey_1, map()->monsterRoot.Get(), {4, 2, 0});
    // Coming back with full health would show that the saved value was ignored.
    hostile->currentHP = 0.0f;  // saved during its death delay
    Spawn(ePoolType::Neutral_0, map()->neutralRoot.Get(), {-5, 2, 0});
    Manager<BackGroupManager>()->worldDay = 3;
    Manager<BackGroupManager>()->worldTime = 225.0f;
    maps()->SavePlayerResetPoint({1, 2, 0});
    Save();
    const auto blocksBefore = Blocks();
    // The loose blocks come first and the tree's parts after them, as the tree was added to the
    // root later. The list is built before the stop, while the tree still exists.
    std::vector<std::tuple<float, float, int>> expectedBlocks = blocksBefore;
    for (GameObject* part : tree->children()) {
        if (auto* block = part->GetComponent<BaseBlock>()) {
            expectedBlocks.emplace_back(part->position().x, part->position().y, block->itemID);
        }
    }
    const std::string text = StoredText("MapData");
    StopGame(true);

    std::vector<std::string> keys;
    const Json stored = Json::parse(text);
    for (const auto& [key, value] : stored.items()) {
        keys.push_back(key);
    }
    // The comparison covers the order of the keys as well as their names. There is no key for
    // dropped items, and one set of creature lists serves both kinds.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"sandBoxTime", "sandBoxDay", "playerPosition",
                                        "playerRebirthPoint", "monsterPositions", "monsterTypes",
                                        "monsterHP", "blockPositions", "blockIDs"}));
    // Pins the exact form of the text: no spaces, and whole numbers written with a decimal, 1.0
    // and not 1.
    EXPECT_NE(text.find(R"("playerRebirthPoint":{"x":1.0,"y":2.0,"z":0.0})"), std::string::npos)
        << text;

    StartWorld();
    ASSERT_TRUE(maps()->HasMapData());
    EXPECT_EQ(maps()->GetMapData().sandBoxDay, 3);
    EXPECT_FLOAT_EQ(maps()->GetMapData().sandBoxTime, 225.0f);
    Load();
    // The tree is back as loose blocks in save order; the coin on the ground is gone.
    EXPECT_EQ(Blocks(), expectedBlocks);
    EXPECT_TRUE(DroppedIDs().empty());
    // Both creatures came out of the same saved lists, so the saved type has to decide which root
    // each one goes to.
    ASSERT_EQ(map()->monsterRoot->childCount(), 1u);
    ASSERT_EQ(map()->neutralRoot->childCount(), 1u);
    auto* back = map()->monsterRoot->GetChild(0)->GetComponent<OrganismBase>();
    EXPECT_EQ(back->poolType, ePoolType::Enemey_1);
    EXPECT_FLOAT_EQ(back->currentHP, 0.0f);
    EXPECT_FLOAT_EQ(back->gameObject()->position().x, 4.0f);
    EXPECT_EQ(map()->neutralRoot->GetChild(0)->GetComponent<OrganismBase>()->poolType,
              ePoolType::Neutral_0);
    // The TNT came back as a TNT block.
    EXPECT_NE(world->GetChild(1)->GetComponent<Block_TNT>(), nullptr);
    EXPECT_EQ(maps()->GetMapData().playerRebirthPoint.y, 2.0f);
}

TEST_F(MapServiceTest, ADeletedWorldLeavesNothingToLoadAndThePlayerAtTheOrigin) {
    Place(1, 0, 0);
    // A point away from the origin, so that the zero read after the deletion shows it was reset.
    maps()->SavePlayerResetPoint({5, 5, 0});
    Save();
    EXPECT_TRUE(maps()->HasMapData());
    maps()->DeleteMapData();
    EXPECT_FALSE(maps()->HasMapData());
    EXPECT_FALSE(HasStored("MapData"));
    EXPECT_EQ(maps()->GetSavePlayerPosition().x, 0.0f);
    EXPECT_EQ(maps()->GetMapData().playerRebirthPoint.x, 0.0f);
    // The block placed above still stands, so the count is not zero: Load must neither add to the
    // world nor take from it.
    size_t before = world->childCount();
    Load();
    EXPECT_EQ(world->childCount(), before);
}

TEST_F(MapServiceTest, BadStoredWorldsAreKeptAsideAndNeverReadOutsideTheirLists) {
    struct Case {
        const char* stored;
        bool stillSaved;
        size_t creatures;
        size_t blocks;
    };
    // The first two texts are not a JSON object and count as no world. In the third, two positions
    // with one type make one creature, and one position with three ids makes one block: the
    // shortest list decides. In the fourth, the unknown kind, the unknown id and the mistyped
    // player position are dropped, but the world still counts as saved.
    const Case cases[] = {
        {"{not json", false, 0, 0},
        {"[1, 2]", false, 0, 0},
        {R"({"monsterPositions": [{"x": 1, "y": 1, "z": 0}, {"x": 2, "y": 1, "z": 0}],
             "monsterTypes": ["Neutral_0"], "monsterHP": [3, 3],
             "blockPositions": [{"x": 0, "y": 0, "z": 0}], "blockIDs": [1, 4, 4]})",
         true, 1, 1},
        {R"({"monsterPositions": [{"x": 1, "y": 1, "z": 0}], "monsterTypes": ["Dragon"],
             "monsterHP": [3], "blockPositions": [{"x": 0, "y": 0, "z": 0}],
             "blockIDs": [99999], "playerPosition": "here"})",
         true, 0, 0},
    };
    for (const Case& c : cases) {
        // The text is stored between stop and start, so the next start is the one that reads it.
        StopGame();
        StoreText("MapData", c.stored);
        StartWorld();
        EXPECT_EQ(maps()->HasMapData(), c.stillSaved) << c.stored;
        // A copy is kept in each case, even where part of the world could be used.
        EXPECT_EQ(NewestBackup("MapData"), c.stored);
        EXPECT_EQ(maps()->GetMapData().CreatureCount(), c.creatures) << c.stored;
        EXPECT_EQ(maps()->GetMapData().BlockCount(), c.blocks) << c.stored;
        // Unknown kinds and ids are skipped, never made up.
        Load();
        // In the cases without usable blocks the root is empty and the loop checks nothing; the
        // third case supplies the one block of id 1.
        for (GameObject* child : world->children()) {
            EXPECT_EQ(child->GetComponent<BaseBlock>()->itemID, 1) << c.stored;
        }
    }
}
