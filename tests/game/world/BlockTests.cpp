/*
 * Tests the life of an ordinary block, from being placed with the look and solidity of its item
 * row to being broken and returned to its pool. BlockOnDestroy is the centre of it: its argument
 * decides whether loot drops, and its result tells whether the block really broke. Placing with
 * the overlap flag goes the same way for blocks already in the cell, which is why bottom rock
 * withstands both.
 */
#include <algorithm>

#include "game/world/BaseBlock.hpp"
#include "game/world/WorldFixture.hpp"

using engine::GameObject;

namespace {

class BlockTest : public WorldFixture {};

}  // namespace

TEST_F(BlockTest, APlacedBlockTakesItsSpriteAndSolidityFromItsItemRow) {
    struct Case {
        int id;
        const char* sprite;
        bool trigger;
    };
    // Each case reuses the block the previous one returned to the same pool.
    const Case cases[] = {{12, "Block_12", true},
                          {1, "Block_1", false},
                          {13, "Block_13", true},
                          {4, "Block_4", false}};
    for (const Case& c : cases) {
        BaseBlock* block = Place(c.id, 0, 0);
        EXPECT_TRUE(block->active) << c.id;
        EXPECT_EQ(block->itemID, c.id);
        EXPECT_EQ(block->gameObject()->parent(), world);
        EXPECT_EQ(
            block->gameObject()->Find("Sprite")->GetComponent<engine::SpriteRenderer>()->sprite,
            c.sprite);
        EXPECT_EQ(block->gameObject()->GetComponent<engine::Collider2D>()->isTrigger(), c.trigger)
            << c.id;
        // Returning the block without loot frees it for the next case, and the assertion stops the
        // test if that reuse cannot happen.
        ASSERT_TRUE(block->BlockOnDestroy(false));
    }
}

TEST_F(BlockTest, BreakingDropsTheTablesLootOrElseTheBlockItself) {
    // Item 1 has no drop table: it gives itself back.
    BaseBlock* dirt = Place(1, 0, 0);
    ASSERT_TRUE(dirt->BlockOnDestroy(true));
    EXPECT_EQ(DroppedIDs(), std::vector<int>{1});
    for (engine::GameObject* child : world->children()) {
        child->GetComponent<BaseItem>()->ItemOnDestroy();
    }

    // Item 0's table gives 1, or 1 and 309 - never the block itself.
    for (int i = 0; i < 12; ++i) {
        // Blocks stand two units apart, so each one breaks alone.
        Place(0, static_cast<float>(i) * 2, 0)->BlockOnDestroy(true);
    }
    std::vector<int> loot = DroppedIDs();
    ASSERT_GE(loot.size(), 12u);
    // Twelve breaks must give exactly twelve of item 1; any further loot can only be item 309, as
    // the next check requires.
    EXPECT_EQ(std::count(loot.begin(), loot.end(), 1), 12);
    EXPECT_TRUE(std::all_of(loot.begin(), loot.end(), [](int id) { return id == 1 || id == 309; }));
}

TEST_F(BlockTest, ABlockBreaksOnceAndReturnsToItsPoolOnce) {
    BaseBlock* block = Place(1, 0, 0);
    // Counted after the block was taken, so a single return makes it one higher and a second
    // return would make it two higher.
    size_t idle = pools->IdleCount(ePoolType::BaseBlock);
    EXPECT_TRUE(block->BlockOnDestroy(true));
    EXPECT_FALSE(block->BlockOnDestroy(true));
    EXPECT_FALSE(block->active);
    EXPECT_EQ(DroppedIDs().size(), 1u);
    EXPECT_TRUE(InPool(block->gameObject(), ePoolType::BaseBlock));
    EXPECT_EQ(pools->IdleCount(ePoolType::BaseBlock), idle + 1);
}

TEST_F(BlockTest, BottomRockCannotBeBrokenByHandOrByOverlap) {
    BaseBlock* rock = Place(11, 0, 0);
    EXPECT_FALSE(rock->BlockOnDestroy(true));
    // The last argument asks the new block to clear its cell, here the one the rock is in.
    Place(1, 0, 0, true);
    EXPECT_TRUE(rock->active);
    EXPECT_EQ(rock->gameObject()->parent(), world);
    EXPECT_TRUE(DroppedIDs().empty());
}

TEST_F(BlockTest, APlacedBlockClearsItsCellOfDestroyableBlocksWithoutDrops) {
    BaseBlock* old = Place(4, 3, 2);
    BaseBlock* neighbour = Place(4, 4, 2);
    BaseBlock* rock = Place(11, 3, 2);
    // Counted once all three blocks are out, so only the placement below can change it.
    size_t idle = pools->IdleCount(ePoolType::BaseBlock);
    BaseBlock* placed = Place(1, 3, 2, true);

    EXPECT_FALSE(old->active);
    EXPECT_TRUE(InPool(old->gameObject(), ePoolType::BaseBlock));
    EXPECT_TRUE(neighbour->active);
    EXPECT_TRUE(rock->active);
    EXPECT_TRUE(placed->active);
    EXPECT_TRUE(DroppedIDs().empty());
    // One block taken for the placed one, one returned.
    EXPECT_EQ(pools->IdleCount(ePoolType::BaseBlock), idle);

    // Without the flag a block shares its cell.
    BaseBlock* second = Place(1, 4, 2);
    EXPECT_TRUE(neighbour->active);
    EXPECT_TRUE(second->active);
}

TEST_F(BlockTest, TheFirstBreakAttemptClearsTheOverlapFlagForEveryLaterUse) {
    BaseBlock* rock = Place(11, 0, 0, true);
    // The break is refused, yet the attempt itself still clears the flag.
    EXPECT_FALSE(rock->BlockOnDestroy(false));
    EXPECT_FALSE(rock->checkOverlapping);
}
