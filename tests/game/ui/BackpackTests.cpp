// The backpack on the real game: slots dragged between cells with scripted touches, the
// recipe list away from and at a workbench and in either mode, crafting, the video and gold
// unlocks, and the gift buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/ItemService.hpp"
#include "game/ui/BackpackFixture.hpp"

namespace {

// Lets the tests speak of inventory slots although the window keeps its cells in two lists. Slots
// below rowCount are in itemList and the rest in packerItems, shifted down by rowCount: with 7 bar
// cells, slot 9 is packerItems[2].
class BackpackTest : public BackpackFixture {
  protected:
    // The cell that shows `slot`: bar cells for slots 0 to 6, backpack cells after them.
    engine::Component* CellOf(int slot) {
        if (slot < packer->rowCount) {
            return packer->itemList[slot].Get();
        }
        return packer->packerItems[slot - packer->rowCount].Get();
    }
    // What the cell of `slot` shows: its slot, its count text, and whether an item is drawn.
    ItemData CellData(int slot) {
        return slot < packer->rowCount ? packer->itemList[slot]->itemData
                                       : packer->packerItems[slot - packer->rowCount]->itemData;
    }
    std::string CellCount(int slot) {
        return slot < packer->rowCount
                   ? packer->itemList[slot]->countText->text
                   : packer->packerItems[slot - packer->rowCount]->countText->text;
    }
    // The two kinds of cell hide an empty slot differently: a bar cell makes its icon transparent,
    // a backpack cell switches its background object off.
    bool CellShowsItem(int slot) {
        return slot < packer->rowCount
                   ? packer->itemList[slot]->icon->color.a > 0.0f
                   : packer->packerItems[slot - packer->rowCount]->bgObject->activeSelf();
    }
    // The drag goes through real screen positions, so it also exercises the hit test that finds
    // the cell under the finger.
    void DragSlot(int from, int to) { Drag(CentreOf(CellOf(from)), CentreOf(CellOf(to))); }

    // The recipe IDs of the rows shown, in row order, checking that view and craft rows agree.
    std::vector<int> ShownRecipes() {
        std::vector<int> ids;
        for (size_t i = 0; i < packer->compositeItems.size(); ++i) {
            UI_CompositeItem* craft = packer->compositeItems[i].Get();
            bool shown = craft->gameObject()->activeSelf();
            // View row i and craft row i belong to the same recipe, so one shown without the other
            // is a fault in the list.
            EXPECT_EQ(packer->compositeViewItems[i]->gameObject()->activeSelf(), shown) << i;
            if (shown) {
                ids.push_back(craft->compositeConfig.ID);
            }
        }
        return ids;
    }
    // The craft row bound to recipe `id` now (shown or not), or null.
    UI_CompositeItem* RowOf(int id) {
        // Row i is bound to tempCompositeConfig[i], so the row must be found by recipe ID and not
        // by a fixed position. Callers that use the result unchecked rely on the recipe being in
        // the current list.
        for (size_t i = 0; i < packer->tempCompositeConfig.size(); ++i) {
            if (packer->tempCompositeConfig[i].ID == id) {
                return packer->compositeItems[i].Get();
            }
        }
        return nullptr;
    }
    // Asks for activeInHierarchy, so a control under a hidden parent counts as not shown even if
    // it is switched on itself.
    static bool Shown(const engine::Component* c) { return c->gameObject()->activeInHierarchy(); }
};

}  // namespace

TEST_F(BackpackTest, DraggingAnItemOntoACellSwapsTheTwoSlots) {
    struct Case {
        const char* name;
        int from, to;
        bool sandbox;
    };
    const Case cases[] = {
        {"bar to backpack", 0, 9, true},
        {"backpack to bar", 15, 3, true},
        {"backpack to backpack", 7, 20, true},
        {"onto an occupied cell", 2, 8, true},
        {"bar to bar", 1, 6, true},
        {"in a level game", 4, 18, false},
    };
    for (const Case& c : cases) {
        OpenBackpack(c.sandbox);
        // Picks the inventory of the mode that is not being played. Filled with a known item, it
        // reveals any write that goes to the wrong list.
        std::vector<ItemData>& other =
            c.sandbox ? user->userData.itemDatas : user->userData.sandBoxItemDatas;
        other.assign(UserData::kItemSlotCount, ItemData{13, 1});
        Give(c.from, 4, 12);
        // Slot 8 is filled in each case, but it is a drop target in just one of them. There the
        // swap must bring the 3 of item 14 back to the source slot.
        Give(8, 14, 3);
        ItemData target = Slots()[c.to];
        // Slot 5 is neither source nor target in any case, so a bar update carrying 5 shows that
        // the drop passed on the selection and not one of the dragged slots.
        user->SetCurrentSelectItemID(5);
        barUpdates.clear();

        DragSlot(c.from, c.to);
        EXPECT_EQ(Slots()[c.to], (ItemData{4, 12})) << c.name;
        EXPECT_EQ(Slots()[c.from], target) << c.name;
        EXPECT_EQ(CellData(c.to), (ItemData{4, 12})) << c.name;
        EXPECT_EQ(CellCount(c.to), "12") << c.name;
        EXPECT_EQ(CellShowsItem(c.from), target.HasData()) << c.name;
        EXPECT_EQ(barUpdates, std::vector<int>{5}) << c.name << ": the bar keeps its selection";
        EXPECT_EQ(other, std::vector<ItemData>(UserData::kItemSlotCount, ItemData{13, 1}))
            << c.name << ": the other mode's inventory is not touched";
    }
}

TEST_F(BackpackTest, TheMouseDragsAsAFingerDoes) {
    OpenBackpack(true);
    Give(2, 4, 12);
    engine::Vector2 from = CentreOf(CellOf(2));
    engine::Vector2 to = CentreOf(CellOf(11));
    Play("mouse down " + At(from) + "\nwait 1\nmouse move " + At(to) + "\nwait 1\nmouse up " +
         At(to) + "\nwait 1\n");
    EXPECT_EQ(Slots()[11], (ItemData{4, 12}));
    EXPECT_FALSE(Slots()[2].HasData());
    // The mouse release must end the drag state as a lifted finger does, or the next press would
    // start with an item already in hand.
    EXPECT_FALSE(packer->isTouchItemDown);
}

TEST_F(BackpackTest, TheBarShowsTheSelectionAsTheHudDoes) {
    OpenBackpack(true);
    Give(4, 4, 3);
    user->SetCurrentSelectItemID(4);
    packer->UpdateItems();
    for (int k = 0; k < packer->rowCount; ++k) {
        // Checks the frame on each bar cell, so a frame left on a cell other than the selected one
        // fails too.
        EXPECT_EQ(packer->itemList[k]->frame->activeSelf(), k == 4) << k;
    }
    // Its cells are drag handles here: a tap that ends where it began chooses nothing.
    barUpdates.clear();
    Tap(CellOf(1));
    EXPECT_TRUE(barUpdates.empty());
}

TEST_F(BackpackTest, TheIconFollowsTheFingerAndIsParkedAfterTheDrop) {
    OpenBackpack(true);
    Give(9, 102, 1);
    engine::Vector2 from = CentreOf(CellOf(9));
    // The script ends with the finger still down, which lets the state in the middle of a drag be
    // examined.
    Play("touch down 0 " + At(from) + "\nwait 1\ntouch move 0 300 200\nwait 1\n");
    engine::RectTransform* icon = packer->touchItemIcon->rectTransform();
    EXPECT_TRUE(packer->isTouchItemDown);
    EXPECT_EQ(packer->selectItemDataIndex, 9);
    // The canvas is 1.5 times the screen in each direction, so the finger at (300, 200) puts the
    // icon at (450, 300).
    EXPECT_EQ(packer->touchItemIcon->sprite, "Block_102");
    // 1280 x 720 pixels show the 1920 x 1080 canvas.
    EXPECT_EQ(icon->anchoredPosition(), (engine::Vector2{450.0f, 300.0f}));
    Play("touch up 0 300 200\nwait 1\n");
    EXPECT_FALSE(packer->isTouchItemDown);
    EXPECT_EQ(icon->gameObject()->localPosition(), packer->touchItemIconIdlePosition);
    EXPECT_EQ(Slots()[9], (ItemData{102, 1})) << "dropped on no cell";
    EXPECT_TRUE(barUpdates.empty());
}

TEST_F(BackpackTest, DropsThatChangeNothing) {
    OpenBackpack(true);
    Give(3, 12, 2);
    std::vector<ItemData> before = Slots();

    DragSlot(10, 3);  // an empty cell starts no drag
    EXPECT_EQ(Slots(), before);
    EXPECT_TRUE(barUpdates.empty());

    // The press starts on a cell and ends on the button. A button that reacted to the release
    // alone would close the window here.
    Drag(CentreOf(CellOf(3)), CentreOf(packer->closeButton.Get()));
    EXPECT_EQ(Slots(), before) << "dropped on the close button";
    EXPECT_TRUE(packer->isOpening) << "a drop is no click";
    EXPECT_TRUE(barUpdates.empty());

    DragSlot(3, 3);
    EXPECT_EQ(Slots(), before);
    // Nothing before this drop raised a bar update, so the single entry comes from it: the cell is
    // swapped with itself and the redraw still follows.
    EXPECT_EQ(barUpdates.size(), 1u) << "dropping on its own cell still redraws the bar";
}

TEST_F(BackpackTest, ASwapIntoTheSelectedSlotArmsThePlayer) {
    OpenBackpack(true);
    user->SetCurrentSelectItemID(0);
    // The sword lies in slot 12 while the empty slot 0 is selected, so the hand must stay empty
    // until the swap.
    Give(12, 103, 1);
    EXPECT_EQ(HeldWeapon(), "");
    // The selected index does not change here, just what lies in that slot. The drop itself
    // therefore has to bring the held weapon up to date.
    DragSlot(12, 0);
    EXPECT_EQ(HeldWeapon(), "Block_103");
}

TEST_F(BackpackTest, ADragCutShortByClosingDropsNothingLater) {
    OpenBackpack(true);
    Give(8, 4, 5);
    // The finger goes down and is not lifted, so the game ends in the middle of the drag.
    Play("touch down 0 " + At(CentreOf(CellOf(8))) + "\nwait 1\n");
    ASSERT_TRUE(packer->isTouchItemDown);
    game->GameFinished(false);
    EXPECT_FALSE(packer->isOpening) << "leaving the running state closes the backpack";
    // The finger lifts when the window is already closed, so the window may get no release event
    // with which to end its drag.
    Play("touch up 0 0 0\nwait 1\n");

    OpenBackpack(true);
    Give(8, 4, 5);
    // Had the old drag from slot 8 survived the closing, this release over slot 15 would complete
    // it and move the item there. The two checks below would both catch that.
    Tap(CellOf(15));  // an empty cell: no drag of its own
    EXPECT_EQ(Slots()[8], (ItemData{4, 5}));
    EXPECT_FALSE(Slots()[15].HasData());
}

TEST_F(BackpackTest, TheRecipeListFollowsTheWorkbenchAndTheMode) {
    struct Case {
        bool sandbox, atWorkbench;
        std::vector<int> shown;
    };
    // The workbench adds recipes 7 to 18. A level leaves out 14, 16 and 19, which is why it shows
    // 17 rows at the workbench against 20 in a sandbox.
    const Case cases[] = {
        {true, false, {1, 2, 3, 4, 5, 6, 19, 20}},
        {false, false, {1, 2, 3, 4, 5, 6, 20}},
        {true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {false, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 20}},
    };
    for (const Case& c : cases) {
        // Set before the window opens, so that the list is built for the right place.
        players->SetPlayerState(c.atWorkbench);
        OpenBackpack(c.sandbox);
        EXPECT_EQ(ShownRecipes(), c.shown)
            << "sandbox " << c.sandbox << " workbench " << c.atWorkbench;
        ui->CloseWindows<UI_Packer>();
    }
    // There is a row for each recipe in the table even after the shorter lists: rows not needed
    // are hidden, not removed.
    EXPECT_EQ(packer->compositeItems.size(), Service<ItemService>()->itemCompositesConfigs.size());
}

TEST_F(BackpackTest, TheRowsShowTheFormulaAndHowOftenItCanBeMade) {
    OpenBackpack(true);
    UI_CompositeViewItem* view = packer->compositeViewItems[0].Get();  // 1 log gives 4 planks
    EXPECT_EQ(view->resultIcon->sprite, "Block_14");
    EXPECT_EQ(view->resultCountText->text, "x4");
    EXPECT_EQ(view->formulaText->text, "=    x1");
    EXPECT_EQ(view->costIcon->sprite, "Block_12");

    struct Case {
        const char* name;
        std::vector<std::pair<int, ItemData>> slots;
        std::string count;
        bool craftable;
    };
    // Recipe 4 makes bread from 3 wheat.
    const Case cases[] = {
        {"none held", {}, "", false},
        {"too few", {{2, {309, 2}}}, "", false},
        {"exactly enough", {{2, {309, 3}}}, "x1", true},
        {"nine in the first slot", {{2, {309, 9}}, {5, {309, 1}}}, "x3", true},
        {"spread over two slots", {{2, {309, 2}}, {14, {309, 2}}}, "", false},
    };
    // The count comes from a single slot and not from the total held: 9 wheat in one slot give 9 /
    // 3 = 3 loaves, while 2 + 2 in two slots give none although 4 would be enough.
    for (const Case& c : cases) {
        for (ItemData& slot : Slots()) {
            slot.SetDataEmpty();
        }
        for (const auto& [index, data] : c.slots) {
            Slots()[index] = data;
        }
        packer->UpdateItems();
        UI_CompositeItem* row = RowOf(4);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->resultCountText->text, c.count) << c.name;
        EXPECT_EQ(row->clickButton->interactable, c.craftable) << c.name;
        // A row that cannot be crafted is dimmed: its icon's red channel falls from 1.0 to 0.7.
        EXPECT_EQ(row->resultIcon->color.r, c.craftable ? 1.0f : 0.7f) << c.name;
        // Recipe 4 has no lock, so neither unlock button may appear, whatever is held.
        EXPECT_FALSE(Shown(row->adsUnlockButton.Get()) || Shown(row->goldUnlockButton.Get()));
    }
}

TEST_F(BackpackTest, CraftingTakesTheIngredientAndGivesTheResult) {
    OpenBackpack(true);
    Give(0, 12, 3);  // logs
    Tap(RowOf(1)->clickButton.Get());
    // One log of the three is used, and the 4 planks go to slot 1, the first empty one. The 2 logs
    // left are what the x2 on the row stands for.
    EXPECT_EQ(Slots()[0], (ItemData{12, 2}));
    EXPECT_EQ(Slots()[1], (ItemData{14, 4}));
    EXPECT_EQ(RowOf(1)->resultCountText->text, "x2") << "the open window follows the change";
    EXPECT_EQ(packer->itemList[1]->countText->text, "4");

    Tap(RowOf(2)->clickButton.Get());  // 4 planks: the workbench
    EXPECT_FALSE(Slots()[1].HasData()) << "the last planks are used up";
    // The workbench lands in slot 2 although slot 1 ends up empty: the result is put away before
    // the planks are taken, while slot 1 is still occupied.
    EXPECT_EQ(Slots()[2], (ItemData{201, 1}));
}

TEST_F(BackpackTest, ASwordCraftedIntoTheSelectedSlotIsHeldAtOnce) {
    // Recipe 7 is listed at a workbench and not elsewhere. Without this, RowOf(7) would return
    // null and the call below would crash.
    players->SetPlayerState(true);
    OpenBackpack(true);
    Give(0, 14, 3);
    user->SetCurrentSelectItemID(1);  // where the sword will land, the first empty slot
    // Calls the handler directly, so the row does not have to be scrolled into view to be tapped.
    RowOf(7)->OnClickComposite();
    EXPECT_EQ(Slots()[1], (ItemData{101, 1}));
    EXPECT_EQ(HeldWeapon(), "Block_101");
}

TEST_F(BackpackTest, CraftingWithoutRoomTakesNothing) {
    OpenBackpack(true);
    for (int i = 0; i < UserData::kItemSlotCount; ++i) {
        Slots()[i] = ItemData{101, 1};  // swords do not stack
    }
    // Give replaces the sword in slot 4, so the inventory stays full. The recipe has its
    // ingredient and can fail for lack of room alone.
    Give(4, 12, 1);  // taking the only log would free a slot, but the planks come first
    std::vector<ItemData> before = Slots();
    RowOf(1)->OnClickComposite();
    // Comparing the whole inventory catches a log lost without a result as well as a result that
    // overwrote a sword.
    EXPECT_EQ(Slots(), before);
}

TEST_F(BackpackTest, ALockedRecipeIsNeverCraftedEvenIfItsButtonWasLeftOn) {
    players->SetPlayerState(true);
    OpenBackpack(true);
    Give(0, 308, 6);  // crystals; recipe 18 costs 250 gold
    UI_CompositeItem* row = RowOf(18);
    EXPECT_FALSE(row->clickButton->interactable) << "locked, it looks unusable though stocked";
    row->clickButton->interactable = true;  // as if something had left it on
    // With the button forced on, the lock check inside the handler is all that stands between the
    // click and the blade. Greying out the button is not enough by itself.
    row->OnClickComposite();
    EXPECT_EQ(Slots()[0], (ItemData{308, 6}));
    EXPECT_TRUE(std::none_of(Slots().begin(), Slots().end(),
                             [](const ItemData& s) { return s.id == 104; }));
}

TEST_F(BackpackTest, AVideoUnlocksARecipeOnlyWhenWatchedToTheEnd) {
    players->SetPlayerState(true);
    OpenBackpack(true);
    Give(0, 300, 8);  // apples; recipe 17, apple pie, is locked behind a video
    UI_CompositeItem* row = RowOf(17);
    EXPECT_TRUE(Shown(row->adsUnlockButton.Get()));
    EXPECT_FALSE(Shown(row->goldUnlockButton.Get()));
    EXPECT_EQ(row->resultCountText->text, "");

    java->SetPolicy(AdsPolicy::Fail);
    // Fires the button's click stream without a touch. The frames that follow give the video's
    // outcome time to come back before anything is checked.
    row->adsUnlockButton->onClick.OnNext(engine::Unit{});
    Frames(3);
    EXPECT_TRUE(user->userData.UnlockBlocks.empty());
    EXPECT_TRUE(Shown(row->adsUnlockButton.Get()));

    java->SetPolicy(AdsPolicy::Complete);
    row->adsUnlockButton->onClick.OnNext(engine::Unit{});
    Frames(3);
    EXPECT_EQ(user->userData.UnlockBlocks, std::vector<int>{17});
    EXPECT_FALSE(Shown(row->adsUnlockButton.Get()));
    // Eight apples at four a pie make two. The count was blank while the recipe was locked, so the
    // unlock has to redraw the row and not just hide the button.
    EXPECT_EQ(row->resultCountText->text, "x2") << "the whole window is refreshed";
    std::vector<std::string> events = Events();
    // Both attempts count as clicks, but just the completed video counts as an unlock. The events
    // carry 306, the ID of the item made, and not recipe number 17.
    EXPECT_EQ(std::count(events.begin(), events.end(), "AD_UnlockBlock_Click_306"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "AD_UnlockBlock_306"), 1);

    row->OnClickComposite();
    EXPECT_EQ(Slots()[0], (ItemData{300, 4}));
    EXPECT_EQ(Slots()[1], (ItemData{306, 1}));
}

TEST_F(BackpackTest, GoldUnlocksARecipeWhenEnoughIsHeld) {
    players->SetPlayerState(true);
    OpenBackpack(true);
    UI_CompositeItem* row = RowOf(18);  // the Crystal Blade, 250 gold
    EXPECT_EQ(row->goldUnlockText->text, "x250");
    // One short of the price: the purchase must neither take gold nor record the unlock.
    user->userData.gold = 249;
    row->GoldUnlockBlock();
    EXPECT_EQ(user->GetGold(), 249);
    EXPECT_TRUE(user->userData.UnlockBlocks.empty());

    user->userData.gold = 300;
    row->GoldUnlockBlock();
    // 300 - 250 = 50, so the price is taken exactly once.
    EXPECT_EQ(user->GetGold(), 50);
    EXPECT_EQ(user->userData.UnlockBlocks, std::vector<int>{18});
    EXPECT_FALSE(Shown(row->goldUnlockButton.Get()));
}

TEST_F(BackpackTest, EitherUnlockOfARecipeWithBothRemovesBothButtons) {
    for (bool byVideo : {true, false}) {
        // Both passes share one user, so the unlock from the first must be cleared, or the second
        // would find the recipe already open and show no buttons.
        user->userData.UnlockBlocks.clear();
        user->userData.gold = 100;
        players->SetPlayerState(true);
        OpenBackpack(true);
        UI_CompositeItem* row = RowOf(15);  // TNT: a video or 80 gold
        EXPECT_TRUE(Shown(row->adsUnlockButton.Get()) && Shown(row->goldUnlockButton.Get()));
        if (byVideo) {
            row->ADSUnlockBlock();
            Frames(3);
        } else {
            row->GoldUnlockBlock();
        }
        EXPECT_EQ(user->userData.UnlockBlocks, std::vector<int>{15}) << byVideo;
        // The video leaves the gold at 100, while the purchase takes 80 of it and leaves 20.
        EXPECT_EQ(user->GetGold(), byVideo ? 100 : 20);
        EXPECT_FALSE(Shown(row->adsUnlockButton.Get()) || Shown(row->goldUnlockButton.Get()));
        ui->CloseWindows<UI_Packer>();
    }
}

TEST_F(BackpackTest, GiftButtonsShowTheGiftsStillToBeHadInASandbox) {
    struct Case {
        bool sandbox, gift0, gift1;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, true}, Case{true, true, false},
                          Case{false, true, true}}) {
        // Gift states are set before the window opens. In the last case both gifts are still to be
        // had, so it is the level mode alone that hides the buttons.
        user->SetGiftState(0, c.gift0);
        user->SetGiftState(1, c.gift1);
        OpenBackpack(c.sandbox);
        EXPECT_EQ(Shown(packer->gift_0_Button.Get()), c.sandbox && c.gift0);
        EXPECT_EQ(Shown(packer->gift_1_Button.Get()), c.sandbox && c.gift1);
        ui->CloseWindows<UI_Packer>();
    }
}

TEST_F(BackpackTest, AGiftButtonOpensTheGiftMenuOnItsGift) {
    OpenBackpack(true);
    for (int n : {1, 0}) {
        Tap(n == 0 ? packer->gift_0_Button.Get() : packer->gift_1_Button.Get());
        EXPECT_TRUE(gifts->isOpening);
        EXPECT_EQ(gifts->giftType, n);
        EXPECT_EQ(gifts->adsCountText->text, n == 0 ? "0/1" : "0/3");
        // Going back must leave the backpack open underneath, since the next pass taps a button on
        // it and the close button is tapped after the loop.
        Tap(gifts->backButton.Get());
        EXPECT_FALSE(gifts->isOpening);
    }
    Tap(packer->closeButton.Get());
    EXPECT_FALSE(packer->isOpening);
}

TEST_F(BackpackTest, TheRecipeListScrollsNoFurtherThanItsLastShownRow) {
    engine::ScrollRect* scroll = packer->compositeScroll.Get();
    engine::RectTransform* content = scroll->content.Get();
    struct Case {
        bool sandbox, atWorkbench;
        int rows;
    };
    for (const Case& c : {Case{true, true, 20}, Case{false, true, 17}, Case{true, false, 8}}) {
        players->SetPlayerState(c.atWorkbench);
        OpenBackpack(c.sandbox);
        // The list is shorter in a level, whose board has no gift row.
        float viewport = scroll->gameObject()->GetComponent<engine::RectTransform>()->rect().height;
        // Far more than any list's length, so the final position is set by the scroll limit and
        // not by the distance asked for.
        scroll->ScrollBy({0.0f, 100000.0f});
        // Rows of 96 with 8 between them, 16 of margin above and below.
        float height = 32.0f + c.rows * 104.0f - 8.0f;
        // With n rows there are n - 1 gaps, hence the - 8: 20 rows give 32 + 2080 - 8 = 2104, 17
        // give 1792 and 8 give 856. Hidden rows must add no height.
        EXPECT_EQ(content->rect().height, height) << c.rows;
        // The limit is the content's height less the viewport's, and zero when the whole list
        // fits.
        EXPECT_EQ(content->anchoredPosition().y, std::max(0.0f, height - viewport)) << c.rows;
        ui->CloseWindows<UI_Packer>();
    }
}

TEST_F(BackpackTest, AtAWorkbenchTheListOpensOnTheFirstRecipeThatCanBeMadeNow) {
    players->SetPlayerState(true);
    OpenBackpack(true);
    // Measured anew on each call, so the later checks use the layout of the reopened window.
    auto view = [&] {
        return packer->compositeScroll->gameObject()
            ->GetComponent<engine::RectTransform>()
            ->screenRect();
    };
    auto inView = [&](int recipe) {
        for (const auto& ref : packer->compositeItems) {
            if (ref->compositeConfig.ID == recipe) {
                engine::Rect row =
                    ref->gameObject()->GetComponent<engine::RectTransform>()->screenRect();
                // A row counts as in view when its centre is, so one cut off at the edge by less
                // than half still passes.
                return view().Contains(row.center());
            }
        }
        return false;
    };
    EXPECT_TRUE(inView(1)) << "nothing to make: the list starts at the top";
    EXPECT_FALSE(inView(11)) << "the roast lies below the fold of the table's order";
    ui->CloseWindows<UI_Packer>();

    // A hungry player with raw meat: the roast shows on opening, the order stays the table's.
    Slots()[0] = ItemData{301, 1};
    // The meat is in the inventory before the window opens, because the starting position of the
    // list is chosen on opening.
    ui->OpenWindows<UI_Packer>();
    Frames(1);
    EXPECT_TRUE(inView(11));
    EXPECT_EQ(ShownRecipes(), (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST_F(BackpackTest, WithoutTheGiftButtonsTheBoardEndsBelowTheItemBar) {
    // Gives the screen height of an element's lower edge. An empty path stands for the frame
    // itself, the board against which the others are measured.
    auto bottom = [&](const std::string& path) {
        std::string full = "Main/Canvas/UI_Packer/Frame" + (path.empty() ? "" : "/" + path);
        return scene().Find(full)->GetComponent<engine::RectTransform>()->screenRect().y;
    };
    OpenBackpack(true);
    ASSERT_TRUE(packer->gift_0_Button->gameObject()->activeSelf());
    // The gap under the gift row in a sandbox serves as the yardstick: in a level the same gap
    // must lie under the item bar, to within one pixel.
    float sandboxMargin = bottom("Gift_0_Button") - bottom("");
    ui->CloseWindows<UI_Packer>();

    OpenBackpack(false);
    ASSERT_FALSE(packer->gift_0_Button->gameObject()->activeSelf());
    EXPECT_NEAR(bottom("BarPanel") - bottom(""), sandboxMargin, 1.0f)
        << "no empty row of wood where the gifts would be";
    // Shortening the board must shorten the recipe list too, or its lower end would hang out below
    // the frame.
    EXPECT_GT(bottom("CompositeScroll"), bottom("")) << "the recipe list still inside the board";
}
