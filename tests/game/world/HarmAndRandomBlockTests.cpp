/*
 * Drops recording creatures onto harm blocks and breaks random blocks by direct calls, then checks
 * what each leaves behind. The harm tests let simulated time run and read the recorder's hits,
 * whose times, values and repel show how often and how hard a block hurts. The random block tests
 * need no frames: they call BlockOnDestroy and at once inspect the pool, the children of the world
 * and a map manager that counts its checks. That manager is handed to the block before it is
 * broken, so each test reads a count of its own.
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

TEST_F(HarmAndRandomBlockTest, AHarmBlockHurtsWhenTouchedAndAgainEachIntervalWhileTouched) {
    // Standing on one spike, across two, and on magma: one hurt per interval all the same.
    struct Case {
        int item;
        std::vector<float> xs;
    };
    // The pair at -0.5 and 0.5 puts the creature, dropped at x = 0, on both spikes at once; two
    // blocks must still give one hurt per interval, not two.
    const Case cases[] = {{8, {0}}, {8, {-0.5f, 0.5f}}, {9, {0}}};
    for (const Case& c : cases) {
        std::vector<Block_Harm*> harms;
        for (float x : c.xs) {
            harms.push_back(Place<Block_Harm>(c.item, x, 0));
        }
        HitRecorder* creature = Creature({0, 3, 0});
        const float interval = harms[0]->harmInterval;
        ASSERT_GT(interval, 0.0f);
        // Long enough for the fall from y = 3 to end in a touch, yet too short for a second hurt.
        // The three intervals that follow then bring the count to 1 + 3 = 4.
        RunSeconds(0.6);
        ASSERT_EQ(creature->hits.size(), 1u) << "item " << c.item << ": the landing hurts";
        EXPECT_FLOAT_EQ(creature->hits[0].value, harms[0]->harmPower);
        EXPECT_FLOAT_EQ(creature->hits[0].repel, harms[0]->repelPower);
        RunSeconds(3.0 * interval);
        ASSERT_EQ(creature->hits.size(), 4u) << "item " << c.item << ": a steady rate";
        for (size_t i = 1; i < creature->hits.size(); ++i) {
            EXPECT_NEAR(creature->hits[i].time - creature->hits[i - 1].time, interval, 0.04);
        }
        // The next case builds on the same spot, so the creature and the blocks have to go first,
        // or they would add touches to its count.
        engine::Destroy(creature->gameObject());
        for (Block_Harm* harm : harms) {
            harm->BlockOnDestroy(false);
        }
        Frames(2);
    }
}

TEST_F(HarmAndRandomBlockTest, BouncingOnAHarmBlockHurtsNoFasterThanStandingOnIt) {
    Floor(-3, 3);
    auto* harm = Place<Block_Harm>(8, 0, 1);
    HitRecorder* creature = Creature({0, 2, 0});
    // Thrown up and landing on the spike again three times a second, as a creature knocked
    // about on it is: a dozen touches.
    for (int i = 0; i < 12; ++i) {
        Frames(20);
        creature->body->SetVelocity({0.0f, 4.0f});
    }
    // Twelve rounds of 20 frames are 4 seconds. The limit is one hurt per interval in that time
    // plus the first touch: an interval of 0.5 would allow 8 + 1 = 9. The lower bound below
    // catches a block that stops hurting after the first touches.
    EXPECT_LE(creature->hits.size(), static_cast<size_t>(4.0 / harm->harmInterval) + 1);
    EXPECT_GE(creature->hits.size(), 3u);
}

TEST_F(HarmAndRandomBlockTest, AHarmBlockSparesLayersItDoesNotHarm) {
    Floor(-3, 3);
    auto* harm = Place<Block_Harm>(9, 0, 1);
    // harmLayer is a bit mask, so the layer's index is shifted into a bit rather than assigned.
    harm->harmLayer = 1 << engine::Layers::NameToLayer("Player");
    HitRecorder* creature = Creature({0, 3, 0});
    RunSeconds(2);
    EXPECT_TRUE(creature->hits.empty());
}

TEST_F(HarmAndRandomBlockTest, ARandomBlockTurnsIntoItsStructureInPlaceAndAsksForTheLevelCheck) {
    CountingMapManager* map = CountingMap();
    Block_Random* random = PlaceRandom(3, 2, map);
    EXPECT_TRUE(random->BlockOnDestroy(true));

    // The broken block goes back to its pool and is not destroyed, which is why its pointer can
    // still be used here.
    EXPECT_TRUE(InPool(random->gameObject(), ePoolType::Block_Random));
    EXPECT_EQ(map->checks, 1);
    GameObject* cache = world->Find("Cache");
    ASSERT_NE(cache, nullptr);
    EXPECT_FLOAT_EQ(cache->position().x, 3.0f);
    EXPECT_FLOAT_EQ(cache->position().y, 2.0f);
    ASSERT_NE(cache->GetComponent<BlockObject>(), nullptr);
    // The cache is loot only, so the cell the key block stood in is free to walk through.
    std::vector<int> loot;
    for (GameObject* part : cache->children()) {
        EXPECT_EQ(part->GetComponent<BaseBlock>(), nullptr) << part->name();
        if (auto* item = part->GetComponent<BaseItem>()) {
            loot.push_back(item->GetItemID());
            EXPECT_EQ(part->name(), "BaseItem");
            // Read before any frame runs, so this is the upward speed the loot was launched with,
            // not yet changed by gravity.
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
    // Emptied first so that the message found below can only come from this break.
    engine::Log::ClearHistory();
    EXPECT_TRUE(random->BlockOnDestroy(true));
    EXPECT_TRUE(engine::Log::Contains("随机方块没有指定生成物品"));
    EXPECT_TRUE(InPool(random->gameObject(), ePoolType::Block_Random));
    EXPECT_EQ(map->checks, 1);
    EXPECT_EQ(world->childCount(), 0u);
}

TEST_F(HarmAndRandomBlockTest, ARandomBlockBrokenTwiceBecomesItsStructureOnce) {
    // A structure whose own block clears the cell the random block stood in.
    CountingMapManager* map = CountingMap();
    Block_Random* random = PlaceRandom(0, 0, map);
    // The child block sits at the structure's origin, hence in the random block's own cell, and
    // checkOverlapping makes it clear that cell while the first break is still under way.
    GameObject* structure = scene().InstantiateDocument(engine::Json::parse(R"({
        "name": "Cache", "active": false, "components": [{"type": "BlockObject"}],
        "children": [{"template": "templates/pool/BaseBlock.json", "position": [0, 0],
                      "components": [{"type": "BaseBlock", "itemID": 4,
                                      "checkOverlapping": true}]}]})"));
    random->randomBlockTemplate = structure;
    EXPECT_TRUE(random->BlockOnDestroy(true));
    // The second break is refused with false, and the counts below show it added neither a
    // structure nor a level check.
    EXPECT_FALSE(random->BlockOnDestroy(true));

    size_t caches = 0;
    for (GameObject* child : world->children()) {
        caches += child->name() == "Cache" ? 1 : 0;
    }
    EXPECT_EQ(caches, 1u);
    EXPECT_EQ(map->checks, 1);
    EXPECT_TRUE(InPool(random->gameObject(), ePoolType::Block_Random));
}
