/*
 * Checks weighted picking and table parsing as plain functions, then drives the item service
 * inside a started game. The fixture's Start boots the game, takes the service and gives it a map
 * root, the parent of blocks and drops, and an initDropItem callback that records each drop in a
 * list the tests read. A test that needs its own tables writes the asset files before Start,
 * because the tables are loaded during start-up. Log lines are part of the checked behaviour, so a
 * LogCapture has to exist before the step that logs.
 */
#include "game/data/ItemService.hpp"

#include "game/core/PoolManager.hpp"
#include "game/core/WeightedPick.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;
using engine::LogLevel;

TEST(WeightedPickTest, TakesTheFirstEntryWhoseRunningSumExceedsTheDraw) {
    struct Case {
        std::vector<int> weights;
        int draw;
        int expected;
    };
    // With weights 1, 1, 2 the running sums are 1, 2, 4, so draw 1 picks index 1 and draws 2 and 3
    // both pick index 2. A weight of 0 does not raise the sum, so its entry is passed over: 5, 0,
    // 5 with draw 5 gives index 2. The result is -1 when no sum exceeds the draw. A negative
    // weight is added as it is: -3, 2 has the sums -3 and -1, so even draw 0 finds nothing.
    const Case cases[] = {
        {{1, 1, 2}, 0, 0}, {{1, 1, 2}, 1, 1}, {{1, 1, 2}, 2, 2}, {{1, 1, 2}, 3, 2},
        {{0, 5}, 0, 1},    {{0, 5}, 4, 1},    {{5, 0, 5}, 5, 2}, {{0, 0}, 0, -1},
        {{}, 0, -1},       {{-3, 2}, 0, -1},  {{85, 15}, 84, 0}, {{85, 15}, 85, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeightedPick(c.weights, c.draw), c.expected) << "draw " << c.draw;
    }
}

TEST(ConfigArrayTest, ReadsTheRowsOfConfigsInFileOrder) {
    engine::Json doc = engine::Json::parse(R"({"configs": [
        {"ID": 3, "NeedItemID": 12, "ResultID": 14},
        {"ID": 1, "GoldUnlockCost": 40}]})");
    ItemCompositeConfigs recipes = ItemCompositeConfigs::FromJson(doc, "ItemCompositeConfigs");
    ASSERT_EQ(recipes.configs.size(), 2u);
    // ID 3 stays ahead of ID 1, so the rows are not sorted by ID.
    EXPECT_EQ(recipes.configs[0].ID, 3);
    EXPECT_EQ(recipes.configs[0].ResultID, 14);
    EXPECT_EQ(recipes.configs[0].GoldUnlockCost, 0) << "a missing member is zero";
    EXPECT_EQ(recipes.configs[1].ID, 1);
    EXPECT_EQ(recipes.configs[1].GoldUnlockCost, 40);

    // Texts that are not a table of rows give no rows and say which table it was.
    for (const char* text : {R"({"rows": []})", R"({"configs": 5})", "[]", "7"}) {
        // A fresh capture for each text, so that an error logged for an earlier text cannot
        // satisfy the check.
        LogCapture log;
        EXPECT_TRUE(
            ItemConfigArray::FromJson(engine::Json::parse(text), "ItemConfigs").configs.empty())
            << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Table malformed: ItemConfigs")) << text;
    }
}

class ItemServiceTest : public GameFixture {
  protected:
    // Not part of SetUp: each test calls it after writing its tables or opening its log capture,
    // since start-up reads the tables and logs while it runs.
    void Start() {
        StartGame();
        items = Service<ItemService>();
        mapRoot = engine::CreateGameObject("mapRoot");
        items->mapRoot = mapRoot;
        items->initDropItem = [this](engine::GameObject* drop, const ItemConfig* config) {
            // The position is stored at the moment of the call, because the object can later be
            // moved or go back to its pool.
            dropped.push_back({drop, config->ID, drop->position()});
        };
    }
    struct Drop {
        engine::GameObject* object;
        int id;
        engine::Vector3 position;
    };
    ItemService* items = nullptr;
    engine::GameObject* mapRoot = nullptr;
    // Holds the drops in the order they were spawned; tests that drop more than once clear it in
    // between.
    std::vector<Drop> dropped;
};

TEST_F(ItemServiceTest, LoadsTheFiveTables) {
    LogCapture log;
    Start();
    for (const char* line :
         {"ItemService 开始加载方块资源配置", "ItemService 方块资源配置加载完毕",
          "ItemService 方块数据配置加载完毕", "ItemService 合成表配置加载完毕",
          "ItemService 物品掉落表配置加载完毕", "ItemService 生物掉落表配置加载完毕",
          "ItemService 全部配置加载完毕"}) {
        EXPECT_TRUE(log.Contains(LogLevel::Info, line)) << line;
    }
    const ItemConfig* sword = items->GetItemConfig(102);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->ItemType, 1);
    EXPECT_FLOAT_EQ(sword->EffectValue, 10.0f);
    EXPECT_EQ(items->GetItemConfig(ItemData{12, 3})->IsCollider, 0);
    EXPECT_EQ(items->GetItemConfig(7), nullptr);
    ASSERT_EQ(items->itemCompositesConfigs.size(), 20u);
    EXPECT_EQ(items->itemCompositesConfigs[14].ResultID, 25);
    EXPECT_EQ(items->ItemDropConfigsDIC.at(5).totalWeights, 100);
    EXPECT_EQ(items->OrganismDropConfigsDIC.size(), 4u);
    // Every item finds its sprite through its own sprite key.
    for (const auto& [id, config] : items->itemConfigDIC) {
        // The sprite of an item is named after its id, so a wrong sprite key on one row shows up
        // as another item's name or as an empty string.
        EXPECT_EQ(items->GetBlockSprite(ItemData{id, 1}), "Block_" + std::to_string(id));
    }
}

TEST_F(ItemServiceTest, MissingSpritesAreLoggedOnlyWhenAskedByKey) {
    Start();
    // Opened after Start, so that the start-up lines do not count as entries.
    LogCapture log;
    // Looking up through ItemData gives an empty string in silence, while the lookup by a bare key
    // also logs the missing key.
    EXPECT_EQ(items->GetBlockSprite(ItemData{999, 1}), "");
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(items->GetBlockSprite(2), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "方块精灵配置表中不存在该ID: 2 请检查资源配置表 BlockAssetConfigs"));
}

TEST_F(ItemServiceTest, AFailedTableIsNotRetriedAndStartUpWaits) {
    LogCapture log;
    CreateEngine();
    // The failure has to be armed between CreateEngine, which provides the asset system, and
    // LoadScene, so this test runs the start-up steps one by one instead of calling Start.
    eng->assets().FailNext("ItemConfigs", 1);
    LoadScene();
    EXPECT_FALSE(RunUntilStarted(120));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "加载方块数据配置失败"));
    EXPECT_FALSE(Service<ItemService>()->asyncLoadDone);
    // Four of the five tables finished. The failure was armed for a single load, so a retry would
    // have succeeded and brought the count to 5.
    EXPECT_EQ(Service<ItemService>()->asyncDoneCount, 4);
}

TEST_F(ItemServiceTest, DuplicateIdsKeepTheFirstRowAndMalformedDropRowsEndTheTable) {
    WriteAsset("tables/ItemConfigs.json", R"({"configs": [
        {"ID": 4, "Stacked": 1, "BlockSpriteIndex": 4},
        {"ID": 4, "Stacked": 0},
        {"ID": 6, "CanPlace": "yes", "BlockSpriteIndex": 6},
        {"ID": 4}]})");
    WriteAsset("tables/ItemDropConfigs.json", R"({"configs": [
        {"ItemID": 0, "ID": ["1"], "Count": ["1"], "Weights": [1]},
        {"ItemID": 4, "ID": ["4"], "Count": ["1"], "Weights": [1]},
        {"ItemID": 13, "ID": ["13", "303"], "Count": ["1"], "Weights": [1, 1]},
        {"ItemID": 5, "ID": ["401"], "Count": ["5"], "Weights": [1]}]})");
    LogCapture log;
    Start();
    // Three rows carry ID 4: the second and third are each reported, and Stacked 1 can only come
    // from the first.
    EXPECT_EQ(log.Count("物品配置表中含有相同ID: 4 请检查Json ItemConfigs"), 2u);
    EXPECT_EQ(items->GetItemConfig(4)->Stacked, 1);
    // A member of the wrong type keeps its zero value and the rest of the row is read.
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "Field of the wrong type: tables/ItemConfigs.json configs[2].CanPlace"));
    EXPECT_EQ(items->GetItemConfig(6)->CanPlace, 0);
    EXPECT_EQ(items->GetItemConfig(6)->BlockSpriteIndex, 6);

    EXPECT_EQ(log.Count("物品掉落表中 ID 与 Count 数量不符"), 1u);
    // The row for item 13 has two IDs but one Count. Rows 0 and 4 before it are kept, and reading
    // stops there, so the well-formed row for item 5 is not taken.
    EXPECT_EQ(items->ItemDropConfigsDIC.size(), 2u);
    EXPECT_TRUE(items->ItemDropConfigsDIC.contains(4));
    EXPECT_FALSE(items->ItemDropConfigsDIC.contains(5));
}

TEST_F(ItemServiceTest, BlocksComeFromThePoolOfTheirKindUnderTheMapRoot) {
    Start();
    // Ids with a kind of their own get that pool, and several ids may share one, as 8 and 9 do.
    // The others fall back to BaseBlock, even -1.
    const std::pair<int, ePoolType> cases[] = {
        {5, ePoolType::Block_Random}, {8, ePoolType::Block_Harm},
        {9, ePoolType::Block_Harm},   {22, ePoolType::Block_Bed},
        {23, ePoolType::Block_Climb}, {24, ePoolType::Block_Climb},
        {25, ePoolType::Block_TNT},   {201, ePoolType::Block_Workbench},
        {0, ePoolType::BaseBlock},    {4, ePoolType::BaseBlock},
        {-1, ePoolType::BaseBlock},
    };
    for (const auto& [id, kind] : cases) {
        engine::GameObject* block = items->GetBlock(id);
        ASSERT_NE(block, nullptr) << id;
        EXPECT_EQ(block->parent(), mapRoot);
        EXPECT_EQ(block->GetComponent<PoolObject>()->poolType, kind) << id;
    }
    LogCapture log;
    // Cleared last, since the cases above need it as the parent of their blocks.
    items->mapRoot = nullptr;
    EXPECT_EQ(items->GetBlock(4), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No map root, cannot make block: 4"));
}

TEST(FixBlockObjectNameTest, NamesThePoolKindByTheFirstMatchingPart) {
    // Matching looks for a part of the name, is case-sensitive and has a fixed order.
    // HarmfulRandom gives Harm and RandomBedBlock gives Random, so Harm is tried before Random and
    // Random before Bed. A name without a known part, such as lower-case tnt, gives BaseBlock.
    const std::pair<const char*, const char*> cases[] = {
        {"Block_Harm (3)", "Block_Harm"},
        {"RandomBedBlock", "Block_Random"},
        {"Bed", "Block_Bed"},
        {"Block_TNT", "Block_TNT"},
        {"Workbench_1", "Block_Workbench"},
        {"ClimbVine", "Block_Climb"},
        {"HarmfulRandom", "Block_Harm"},
        {"Block_12", "BaseBlock"},
        {"", "BaseBlock"},
        {"tnt", "BaseBlock"},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(ItemService::FixBlockObjectName(name), kind) << name;
    }
}

TEST_F(ItemServiceTest, DropsSpawnEveryCountOfTheChosenOptionAtOnePoint) {
    // The first option has no weight, so the second is always chosen.
    WriteAsset("tables/ItemDropConfigs.json", R"({"configs": [
        {"ItemID": 4, "ID": ["4", "4,401"], "Count": ["1", "3,1"], "Weights": [0, 5]},
        {"ItemID": 13, "ID": ["13,777,303"], "Count": ["0,2,-4"], "Weights": [1]},
        {"ItemID": 6, "ID": ["6"], "Count": ["1"], "Weights": [0]}]})");
    Start();
    engine::Vector3 at{4.5f, -3.5f, 0.0f};
    EXPECT_TRUE(items->DropItem(4, at));
    // The lists of IDs and Counts are paired by position: "4,401" with "3,1" makes three pieces of
    // 4 and then one of 401.
    ASSERT_EQ(dropped.size(), 4u);
    for (size_t i = 0; i < dropped.size(); ++i) {
        EXPECT_EQ(dropped[i].id, i < 3 ? 4 : 401);
        EXPECT_EQ(dropped[i].position, at);
        EXPECT_EQ(dropped[i].object->parent(), mapRoot);
        EXPECT_EQ(dropped[i].object->GetComponent<PoolObject>()->poolType, ePoolType::BaseItem);
    }

    // Counts of 1 or less give one piece; an id missing from the item table drops nothing.
    dropped.clear();
    LogCapture log;
    EXPECT_TRUE(items->DropItem(13, at));
    // 777 stands in the middle of its list, so this also shows that a missing id is skipped and
    // the ids after it still drop.
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].id, 13);
    EXPECT_EQ(dropped[1].id, 303);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Drop table item not in the item table: 777"));

    dropped.clear();
    // The result tells whether the id has a drop table, not whether anything fell.
    EXPECT_TRUE(items->DropItem(6, at)) << "a table whose weights are all 0 drops nothing";
    EXPECT_FALSE(items->DropItem(1, at)) << "no table: the block drops itself";
    EXPECT_TRUE(dropped.empty());
}

TEST_F(ItemServiceTest, DropOptionsComeAsOftenAsTheirWeights) {
    Start();
    // Grass: soil 85 %, soil and wheat 15 %.
    int withWheat = 0;
    const int breaks = 2000;
    for (int i = 0; i < breaks; ++i) {
        dropped.clear();
        ASSERT_TRUE(items->DropItem(0, {}));
        ASSERT_FALSE(dropped.empty());
        EXPECT_EQ(dropped[0].id, 1);
        withWheat += dropped.size() == 2 && dropped[1].id == 309;
        for (const Drop& d : dropped) {
            // Pieces go back to their pool after each break; otherwise thousands of live objects
            // would pile up under the map root.
            Manager<PoolManager>()->Recycle(d.object);
        }
    }
    // 15 % of 2000 is 300, with a standard deviation of about 16. A margin of 60 lets chance pass
    // nearly always, while a true rate of 10 %, about 200, would fail.
    EXPECT_NEAR(withWheat, breaks * 15 / 100, 60);
}
