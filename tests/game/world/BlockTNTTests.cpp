/*
 * Tests how a TNT block burns, blasts and goes back to its pool. Each test places blocks through
 * the fixture, lights a fuse with Ignite and steps game time to points just before or after the
 * blast. A hidden sprite is the sign that the blast has happened, while the object itself stays in
 * the world for about another second. The checks then look at neighbouring blocks, creatures,
 * dropped items and the pools.
 */
#include "game/world/Block_TNT.hpp"
#include "game/world/WorldFixture.hpp"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr int kTNT = 25;

class BlockTNTTest : public WorldFixture {
  protected:
    Block_TNT* PlaceTNT(float x, float y) { return Place<Block_TNT>(kTNT, x, y); }
    static bool SpriteShown(Block_TNT* tnt) {
        return tnt->gameObject()->Find("Sprite")->activeSelf();
    }
};

}  // namespace

TEST_F(BlockTNTTest, TheFuseFlashesFasterAndFasterThenBlastsAfterTheDelay) {
    Block_TNT* tnt = PlaceTNT(0, 0);
    ASSERT_FLOAT_EQ(tnt->delayTime, 1.0f);
    tnt->Ignite();
    EXPECT_TRUE(tnt->isIgnite);
    engine::SpriteRenderer* sprite = tnt->spriteRenderer.Get();
    const engine::Color red{1, 0, 0, 1};
    int flashesFirstHalf = 0;
    int flashesSecondHalf = 0;
    bool wasRed = false;
    double start = eng->time();
    // The two-second cap ends the loop even if the blast never comes; the time check after it then
    // fails instead of the test hanging.
    while (SpriteShown(tnt) && eng->time() - start < 2.0) {
        Frames(1);
        bool isRed = sprite->color == red;
        // Only the change to red counts as a flash, so a flash that stays red over several frames
        // is counted once.
        if (isRed && !wasRed) {
            (eng->time() - start < 0.5 ? flashesFirstHalf : flashesSecondHalf)++;
        }
        wasRed = isRed;
    }
    EXPECT_NEAR(eng->time() - start, 1.0, 1.5 / 60);
    EXPECT_GE(flashesFirstHalf, 1);
    // With one flash in the first half, the second half needs at least three.
    EXPECT_GT(flashesSecondHalf, flashesFirstHalf + 1);
    // Lighting it again while it burns starts nothing new.
    tnt->Ignite();
    EXPECT_FALSE(SpriteShown(tnt));
}

TEST_F(BlockTNTTest, TheBlastBreaksBlocksWithLootHurtsCreaturesAndRemovesDroppedItems) {
    Floor(-6, 6, -2);
    Block_TNT* tnt = PlaceTNT(0, 0);
    BaseBlock* dirt = Place(1, 1, 0);
    BaseBlock* far = Place(1, 4, 0);
    // The rock stands as close to the TNT as the dirt does, so it survives by its kind and not by
    // distance.
    BaseBlock* rock = Place(11, -1, 0);
    HitRecorder* creature = Creature({-1, -1.5f, 0});
    GameObject* itemObject = Drop(4, {0, -1.2f, 0})->gameObject();
    RunSeconds(0.5);
    ASSERT_EQ(itemObject->parent(), world);
    ASSERT_TRUE(creature->hits.empty());

    tnt->Ignite();
    // Just past the one-second fuse, yet before the block is recycled, so its burst effect can
    // still be seen playing.
    RunSeconds(1.05);
    EXPECT_FALSE(dirt->active);
    EXPECT_TRUE(far->active);
    EXPECT_TRUE(rock->active);
    EXPECT_TRUE(InPool(itemObject, ePoolType::BaseItem));
    // The broken dirt gives itself back; the TNT gives nothing.
    EXPECT_EQ(DroppedIDs(), std::vector<int>{1});
    ASSERT_FALSE(creature->hits.empty());
    EXPECT_FLOAT_EQ(creature->hits[0].value, tnt->damagePower);
    EXPECT_FLOAT_EQ(creature->hits[0].repel, tnt->repelPower);
    EXPECT_FLOAT_EQ(creature->hits[0].from.x, 0.0f);
    EXPECT_TRUE(tnt->burstEffect->isPlaying());
}

TEST_F(BlockTNTTest, ABurningBlockCannotBeBrokenAndLeavesWithoutADropASecondAfterItsBlast) {
    Block_TNT* tnt = PlaceTNT(0, 0);
    tnt->Ignite();
    EXPECT_FALSE(tnt->BlockOnDestroy(true));
    RunSeconds(1.1);
    ASSERT_FALSE(SpriteShown(tnt));
    EXPECT_FALSE(tnt->BlockOnDestroy(true));
    EXPECT_EQ(tnt->gameObject()->parent(), world);
    RunSeconds(1.0);
    EXPECT_TRUE(InPool(tnt->gameObject(), ePoolType::Block_TNT));
    EXPECT_FALSE(tnt->isIgnite);
    EXPECT_TRUE(DroppedIDs().empty());

    // Taken again, it is an idle TNT block: white, shown, not burning.
    Block_TNT* again = nullptr;
    // The pool may hand out other idle blocks first, so up to ten are taken until the same object
    // comes back.
    for (int i = 0; i < 10 && again != tnt; ++i) {
        again = PlaceTNT(3.0f + static_cast<float>(i), 0);
    }
    ASSERT_EQ(again, tnt);
    EXPECT_TRUE(SpriteShown(tnt));
    EXPECT_FALSE(tnt->isIgnite);
    EXPECT_EQ(tnt->spriteRenderer->color, (engine::Color{1, 1, 1, 1}));
}

TEST_F(BlockTNTTest, ABlastLightsTheNextTNTWhichBurnsItsOwnFullFuse) {
    Block_TNT* first = PlaceTNT(0, 0);
    Block_TNT* second = PlaceTNT(1.5f, 0);
    Block_TNT* outOfReach = PlaceTNT(5, 0);
    first->Ignite();
    RunSeconds(1.05);
    EXPECT_FALSE(SpriteShown(first));
    EXPECT_TRUE(second->isIgnite);
    EXPECT_TRUE(SpriteShown(second));
    EXPECT_FALSE(outOfReach->isIgnite);
    // The second fuse was lit at about 1.0 s, so it still burns at 1.95 s and has blasted by 2.05
    // s.
    RunSeconds(0.9);
    EXPECT_TRUE(SpriteShown(second));
    RunSeconds(0.1);
    EXPECT_FALSE(SpriteShown(second));
    EXPECT_TRUE(InPool(first->gameObject(), ePoolType::Block_TNT));
    EXPECT_TRUE(outOfReach->active);
    EXPECT_FALSE(outOfReach->isIgnite);
}

TEST_F(BlockTNTTest, StartToIgniteLightsTheFuseOnInit) {
    GameObject* go = items->GetBlock(kTNT);
    Block_TNT* tnt = go->GetComponent<Block_TNT>();
    // The flag has to be set before Init, which is where it is read.
    tnt->startToIgnite = true;
    tnt->Init(Row(kTNT));
    EXPECT_TRUE(tnt->isIgnite);
}
