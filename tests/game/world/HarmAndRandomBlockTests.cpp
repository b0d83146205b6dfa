/*
 * Places special blocks in the test world and watches what they do to their surroundings. Harm
 * blocks are tried with a falling creature that records each hit. Random blocks are broken by a
 * direct call, and the outcome is read from three places: the pool the block returns to, the
 * children added to the world, and a map manager that counts the level checks asked of it.
 */
#include "engine/core/Log.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/Block_Harm.hpp"
#include "game/world/Block_Random.hpp"
#include "game/world/WorldFixture.hpp"

using engine::GameObject;

namespace {

class HarmAndRandomBlockTest : public WorldFixture {
  protected:
    // Sets up the block by hand so that the counting map and the position are in place before Init
    // runs.
    Block_Random* PlaceRandom(float x, float y, CountingMapManager* map) {
        GameObject* go = items->GetBlock(5);
        go->SetPosition({x, y, 0});
        auto* block = go->GetComponent<Block_Random>();
        block->mapManager = map;
        block->Init(Row(5));
        return block;
    }
    CountingMapManager* CountingMap() {
        return scene().CreateGameObject("CountingMap")->AddComponent<CountingMapManager>();
    }
};

}  // namespace

TEST_F(HarmAndRandomBlockTest, AHarmBlockHurtsACreatureOnceWhenItLandsAndNotWhileItStands) {
    Floor(-3, 3);
    auto* harm = Place<Block_Harm>(8, 0, 1);
    HitRecorder* creature = Creature({0, 3, 0});
    // Long enough for the creature to fall from y 3 onto the block at y 1. The second wait below
    // leaves it standing there, so a repeated hit would raise the count above one.
    RunSeconds(2);
    ASSERT_EQ(creature->hits.size(), 1u);
    EXPECT_FLOAT_EQ(creature->hits[0].value, harm->harmPower);
    EXPECT_FLOAT_EQ(creature->hits[0].repel, harm->repelPower);
    // The hit is reported as coming from the block's own height, 1, not from the creature's.
    EXPECT_FLOAT_EQ(creature->hits[0].from.y, 1.0f);
    RunSeconds(2);
    EXPECT_EQ(creature->hits.size(), 1u);
}

TEST_F(HarmAndRandomBlockTest, AHarmBlockSparesLayersItDoesNotHarm) {
    Floor(-3, 3);
    auto* harm = Place<Block_Harm>(9, 0, 1);
    // Replaces the whole mask with the one Player bit, after the block is placed but before
    // anything touches it. The creature still lands but takes no hit.
    harm->harmLayer = 1 << engine::Layers::NameToLayer("Player");
    HitRecorder* creature = Creature({0, 3, 0});
    RunSeconds(2);
    EXPECT_TRUE(creature->hits.empty());
}

TEST_F(HarmAndRandomBlockTest, ARandomBlockTurnsIntoItsStructureInPlaceAndAsksForTheLevelCheck) {
    CountingMapManager* map = CountingMap();
    Block_Random* random = PlaceRandom(3, 2, map);
    EXPECT_TRUE(random->BlockOnDestroy(true));

    EXPECT_TRUE(InPool(random->gameObject(), ePoolType::Block_Random));
    EXPECT_EQ(map->checks, 1);
    GameObject* cache = world->Find("Cache");
    ASSERT_NE(cache, nullptr);
    EXPECT_FLOAT_EQ(cache->position().x, 3.0f);
    EXPECT_FLOAT_EQ(cache->position().y, 2.0f);
    ASSERT_NE(cache->GetComponent<BlockObject>(), nullptr);
    // The cache is loot only, so the cell the key block stood in is free to walk through.
    std::vector<int> loot;
    // Each child is checked for being a block, but only those with an item component add to the
    // loot, so the comparison below covers both the ids and their order among the children.
    for (GameObject* part : cache->children()) {
        EXPECT_EQ(part->GetComponent<BaseBlock>(), nullptr) << part->name();
        if (auto* item = part->GetComponent<BaseItem>()) {
            loot.push_back(item->GetItemID());
            EXPECT_EQ(part->name(), "BaseItem");
            EXPECT_GT(item->rg2D->velocity().y, 0.0f);
        }
    }
    EXPECT_EQ(loot, (std::vector<int>{401, 401, 300}));
    // The random block never drops itself.
    EXPECT_TRUE(DroppedIDs().empty());
}

TEST_F(HarmAndRandomBlockTest, ARandomBlockWithoutAStructureIsStillRemovedAndChecked) {
    CountingMapManager* map = CountingMap();
    Block_Random* random = PlaceRandom(0, 0, map);
    random->randomBlockTemplate = nullptr;
    // Emptied first, so the message found below can only come from this break.
    engine::Log::ClearHistory();
    EXPECT_TRUE(random->BlockOnDestroy(true));
    EXPECT_TRUE(engine::Log::Contains("随机方块没有指定生成物品"));
    EXPECT_TRUE(InPool(random->gameObject(), ePoolType::Block_Random));
    EXPECT_EQ(map->checks, 1);
    // With no structure to build, nothing is left in the world: neither a cache nor a dropped
    // item.
    EXPECT_EQ(world->childCount(), 0u);
}

TEST_F(HarmAndRandomBlockTest, ARandomBlockBrokenTwiceBecomesItsStructureOnce) {
    // A structure whose own block clears the cell the random block stood in.
    CountingMapManager* map = CountingMap();
    Block_Random* random = PlaceRandom(0, 0, map);
    // The structure is kept inactive as a template. Its block sits at local (0, 0), so once built
    // at the random block's position it claims that very cell and its overlap check meets the
    // block being broken.
    GameObject* structure = scene().InstantiateDocument(engine::Json::parse(R"({
        "name": "Cache", "active": false, "components": [{"type": "BlockObject"}],
        "children": [{"template": "templates/pool/BaseBlock.json", "position": [0, 0],
                      "components": [{"type": "BaseBlock", "itemID": 4,
                                      "checkOverlapping": true}]}]})"));
    random->randomBlockTemplate = structure;
    EXPECT_TRUE(random->BlockOnDestroy(true));
    // The second break is refused with false and must leave no trace: the counts below stay at one
    // cache and one level check.
    EXPECT_FALSE(random->BlockOnDestroy(true));

    size_t caches = 0;
    for (GameObject* child : world->children()) {
        caches += child->name() == "Cache" ? 1 : 0;
    }
    EXPECT_EQ(caches, 1u);
    EXPECT_EQ(map->checks, 1);
    EXPECT_TRUE(InPool(random->gameObject(), ePoolType::Block_Random));
}
