/*
 * Drops items into the test world and steps the simulation until they settle, fall away or are
 * destroyed. Destruction is judged by the pool: an item is gone once it is parked under its pool
 * type, and the idle count shows that it went back exactly once. The last case reads an item's
 * identity straight after the drop, with no frames run.
 */
#include "engine/physics/Rigidbody2D.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/world/WorldFixture.hpp"

using engine::Vector3;

namespace {

class DroppedItemTest : public WorldFixture {};

}  // namespace

TEST_F(DroppedItemTest, AnItemPopsUpFromWhereItIsMadeThenFallsAndRestsOnTheGround) {
    // The scene's player waits at the origin and would pick the items up.
    Manager<PlayerManager>()->GetPlayer()->ReSetPoition({20.0f, 0.0f, 0.0f});
    Floor(-2, 2);
    std::vector<BaseItem*> drops;
    for (int i = 0; i < 3; ++i) {
        drops.push_back(Drop(4, {0, 1, 0}));
    }
    for (BaseItem* item : drops) {
        EXPECT_FLOAT_EQ(item->gameObject()->position().y, 1.0f);
        EXPECT_FALSE(item->rg2D->isKinematic());
        EXPECT_GT(item->rg2D->velocity().y, 0.0f);
        EXPECT_EQ(
            item->gameObject()->Find("Sprite")->GetComponent<engine::SpriteRenderer>()->sprite,
            "Block_4");
    }
    // Three frames are too few for the upward speed to be used up, so the item is still above its
    // starting height of 1.
    Frames(3);
    EXPECT_GT(drops[0]->gameObject()->position().y, 1.0f);
    RunSeconds(3);
    for (BaseItem* item : drops) {
        EXPECT_EQ(item->gameObject()->parent(), world);
        // On the floor whose top is at y 0.5, not through it.
        EXPECT_GT(item->gameObject()->position().y, 0.5f);
        EXPECT_LT(item->gameObject()->position().y, 1.0f);
    }
}

TEST_F(DroppedItemTest, AnItemFallingOutOfTheWorldIsRecycledWithinASecondBelowTheBottom) {
    BaseItem* item = Drop(1, {0, -40, 0});
    // Counted while the item is out of the pool, so its return must show as exactly one more.
    size_t idle = pools->IdleCount(ePoolType::BaseItem);
    // Stays -1 until the item is first seen under the limit, so the assertion after the loop also
    // catches an item that never got there within 600 frames.
    double below = -1;
    for (int frame = 0; frame < 600 && !InPool(item->gameObject(), ePoolType::BaseItem); ++frame) {
        if (below < 0 && item->gameObject()->position().y < BaseItem::kFallOutY) {
            below = eng->time();
        }
        Frames(1);
    }
    ASSERT_GE(below, 0.0);
    EXPECT_TRUE(InPool(item->gameObject(), ePoolType::BaseItem));
    EXPECT_LE(eng->time() - below, 1.0 + 1e-6);
    EXPECT_TRUE(item->rg2D->isKinematic());
    EXPECT_EQ(pools->IdleCount(ePoolType::BaseItem), idle + 1);
    // Parked in the pool, the fall-out check no longer runs.
    RunSeconds(3);
    EXPECT_EQ(pools->IdleCount(ePoolType::BaseItem), idle + 1);
}

TEST_F(DroppedItemTest, TheItemIsWhatItsRowSaysWhateverItsStructureIdHeld) {
    struct Case {
        int id;
        bool gold;
    };
    const Case cases[] = {{401, true}, {1, false}, {300, false}};
    for (const Case& c : cases) {
        BaseItem* item = Drop(c.id, {0, 5, 0});
        // Overwrites the field after the drop: the id and the gold test must still answer from the
        // row the item was made with, as 401 is gold whether or not the field says 13.
        item->itemID = 13;
        EXPECT_EQ(item->GetItemID(), c.id);
        EXPECT_EQ(item->IsGold(), c.gold);
        item->ItemOnDestroy();
        EXPECT_TRUE(InPool(item->gameObject(), ePoolType::BaseItem));
    }
}
