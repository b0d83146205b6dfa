/*
 * Checks how items are added, removed, swapped, selected and cleared in the player's slots, and
 * when a change is published. The fixture subscribes to the change stream and counts its events,
 * so a test can tell a silent refusal from a published change. Levels and the sandbox keep
 * separate lists of 21 slots, and the mode being played decides which one the calls work on.
 */
#include "game/core/GameService.hpp"
#include "game/data/UserDataService.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;

// Item 4 (stone) stacks; item 102 (stone sword) takes one slot per piece.
class InventoryTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        user = Service<UserDataService>();
        game = Service<GameService>();
        sub = user->SubOnItemListChange().Subscribe([this](const bool&) { ++changes; });
    }
    void TearDown() override {
        sub.Dispose();
        GameFixture::TearDown();
    }
    // A reference to the live list, so writing through it sets up slots without publishing. It
    // must be fetched again after a change of mode.
    std::vector<ItemData>& Slots() { return user->CurrentModeItemData(); }
    // Puts one piece in every slot, which leaves no free slot but lets the item's own stack grow.
    void FillAll(int id) {
        for (ItemData& slot : Slots()) {
            slot = {id, 1};
        }
    }
    UserDataService* user = nullptr;
    GameService* game = nullptr;
    engine::Disposable sub;
    int changes = 0;
};

TEST_F(InventoryTest, StackedItemsJoinTheirSlotOrTakeTheFirstFreeOne) {
    // Slot 9 rather than 0, so that joining the held stack differs from taking the first free
    // slot.
    Slots()[9] = {4, 2};
    EXPECT_TRUE(user->AddItem(4, 5));
    EXPECT_EQ(Slots()[9], (ItemData{4, 7}));
    EXPECT_FALSE(Slots()[0].HasData());
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(user->AddItem(13, 3));
    EXPECT_EQ(Slots()[0], (ItemData{13, 3}));
}

TEST_F(InventoryTest, EachPieceOfAnUnstackedItemTakesASlotAndPiecesWithoutRoomAreLost) {
    FillAll(1);
    Slots()[3].SetDataEmpty();
    Slots()[17].SetDataEmpty();
    // Three pieces meet two free slots: two are placed, the third is lost, and the call still
    // returns true with a single event.
    EXPECT_TRUE(user->AddItem(102, 3));
    EXPECT_EQ(Slots()[3], (ItemData{102, 1}));
    EXPECT_EQ(Slots()[17], (ItemData{102, 1}));
    EXPECT_EQ(changes, 1);

    // A full inventory: refused, but the change stream still fires.
    EXPECT_FALSE(user->AddItem(102, 1));
    EXPECT_EQ(changes, 2);
}

TEST_F(InventoryTest, RefusedAddsOfStackedOrUnknownItemsPublishNothing) {
    FillAll(1);
    // Unlike an unstacked item, a stacked one that finds no room publishes nothing.
    EXPECT_FALSE(user->AddItem(4, 1));
    EXPECT_FALSE(user->AddItem(7, 1)) << "7 is no item";
    EXPECT_FALSE(user->AddItem(4, 0));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(user->AddItem(1, 2)) << "a stack already held always has room";
    EXPECT_EQ(Slots()[0], (ItemData{1, 3}));
}

TEST_F(InventoryTest, RemovingTakesOnlyFromTheFirstSlotOfTheItem) {
    Slots()[2] = {4, 3};
    Slots()[5] = {4, 6};
    // Asks for 4 where the first slot holds 3: that slot is emptied and the missing piece is not
    // taken from slot 5.
    user->SubItem(4, 4);
    EXPECT_FALSE(Slots()[2].HasData());
    EXPECT_EQ(Slots()[5], (ItemData{4, 6}));
    // The second argument is the amount and the count inside the ItemData is ignored: 6 - 2 = 4.
    user->SubItem(ItemData{4, 1}, 2);
    EXPECT_EQ(Slots()[5], (ItemData{4, 4}));
    EXPECT_EQ(changes, 2);
    user->SubItem(13, 1);
    user->SubItem(-1, 1);
    EXPECT_EQ(changes, 2) << "nothing held: nothing published";
}

TEST_F(InventoryTest, SwapsSelectionAndClearing) {
    Slots()[0] = {4, 3};
    Slots()[8] = {102, 1};
    user->ReplaceItemData(0, 8);
    EXPECT_EQ(Slots()[0], (ItemData{102, 1}));
    EXPECT_EQ(Slots()[8], (ItemData{4, 3}));
    user->ReplaceItemData(8, 8);
    EXPECT_EQ(Slots()[8], (ItemData{4, 3}));
    LogCapture log;
    // 21 is one past the last index, so nothing moves. Swaps publish no event, successful or not.
    user->ReplaceItemData(0, 21);
    EXPECT_EQ(Slots()[0], (ItemData{102, 1}));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Save index out of range: ReplaceItemData 21"));
    EXPECT_EQ(changes, 0);

    // The selection is held within 0 to 6, so 9 becomes 6 and -2 becomes 0.
    user->SetCurrentSelectItemID(9);
    EXPECT_EQ(user->GetCurrentSelectID(), 6);
    user->SetCurrentSelectItemID(-2);
    EXPECT_EQ(user->GetCurrentSelectID(), 0);
    EXPECT_EQ(user->GetCurrentSelectItemData(), (ItemData{102, 1}));

    user->userData.sandBoxItemDatas[4] = {4, 1};
    user->ClearItemData(true);
    EXPECT_FALSE(user->userData.sandBoxItemDatas[4].HasData());
    EXPECT_EQ(Slots()[0], (ItemData{102, 1})) << "the level list is untouched";
    EXPECT_EQ(user->userData.sandBoxItemDatas.size(), 21u);
}

TEST_F(InventoryTest, TheModeBeingPlayedChoosesTheList) {
    game->GameProcessing(true);
    user->AddItem(4, 2);
    EXPECT_EQ(user->userData.sandBoxItemDatas[0], (ItemData{4, 2}));
    EXPECT_FALSE(user->userData.itemDatas[0].HasData());
    game->GameProcessing(false);
    // Slot 0 is still selected but is now read from the level list, which is empty although the
    // sandbox holds two stones.
    EXPECT_FALSE(user->GetCurrentSelectItemData().HasData());
    user->AddItem(4, 1);
    EXPECT_EQ(user->userData.itemDatas[0], (ItemData{4, 1}));

    // A replaced list is mended to the length the bar and backpack index.
    user->SetCurrentModeItemData({ItemData{6, 1}});
    EXPECT_EQ(user->userData.itemDatas.size(), 21u);
    EXPECT_EQ(user->userData.itemDatas[0], (ItemData{6, 1}));
    EXPECT_EQ(user->userData.sandBoxItemDatas[0], (ItemData{4, 2}));
}
