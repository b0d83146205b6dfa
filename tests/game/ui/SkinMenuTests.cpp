// The skin menu on the real game: the worn skin shown on opening, the one unlock way offered
// per skin, unlocking for gold or by video, wearing, the display copies drawn in the window,
// and the way to the lucky wheel.
#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/render/Drawable.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/SkinServices.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/ui/UI_SkinItem.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/UI_Turntable.hpp"

namespace {

using Strings = std::vector<std::string>;

// Ends in a slash because the button names are appended directly, both to tap one and to ask
// whether it is shown.
constexpr const char* kActions = "UI_SkinMenu/Panel/Actions/";

// Looks at a skin, presses the action offered for it, then reads the outcome from the window, the
// user data and the stored text. StartAndOpen() comes before the other helpers, because they use
// the pointers it sets. One number stands for a skin throughout: in its item's name, as index into
// skinItems and skinObjects, and in the saved data.
class SkinMenuTest : public MenuFixture {
  protected:
    // Returns void because gtest's ASSERT macros can't be used in a function that returns a value.
    // A test with its own skin table writes it before this call, so that the starting game finds
    // it.
    void StartAndOpen() {
        StartGame();
        Tap("UI_Menu/Bottom/SkinMenuButton");
        skinMenu = Window<UI_SkinMenu>();
        ASSERT_NE(skinMenu, nullptr);
        ASSERT_TRUE(skinMenu->isOpening);
        users = Service<UserDataService>();
    }
    void LookAt(int skin) { Tap("UI_SkinMenu/Panel/SkinItems/SkinItem" + std::to_string(skin)); }
    void Press(const std::string& action) { Tap(kActions + action); }
    // The action buttons shown, in layout order.
    Strings ShownActions() {
        Strings shown;
        // The list fixes the order of the result. Tests compare the result whole, so an extra
        // button fails just as a missing one does.
        for (const char* name :
             {"SelectSkinButton", "GoldUnlockButton", "AdUnlockButton", "ToTurntableButton"}) {
            if (Shown(std::string(kActions) + name)) {
                shown.emplace_back(name);
            }
        }
        return shown;
    }
    // activeSelf reads the group's own switch, whatever the state of its parents. ShownActions()
    // goes through activeInHierarchy instead, so a hidden parent hides the button there.
    bool Locked(int skin) { return skinMenu->skinItems[skin]->lockGroup->activeSelf(); }
    bool WornMark(int skin) { return skinMenu->skinItems[skin]->selectGroup->activeSelf(); }
    bool Owns(int skin) {
        const auto& owned = users->userData.hasSkins;
        return std::find(owned.begin(), owned.end(), skin) != owned.end();
    }
    // Gives null when the view is empty and also when it holds more than one copy. Comparing the
    // result with the expected copy therefore proves too that it stands there alone.
    engine::GameObject* InView() {
        engine::GameObject* view = skinMenu->skinView.Get();
        return view->childCount() == 1 ? view->GetChild(0) : nullptr;
    }

    UI_SkinMenu* skinMenu = nullptr;
    UserDataService* users = nullptr;
};

}  // namespace

TEST_F(SkinMenuTest, OpeningShowsTheWornSkinPlayingWithTheWearButtonHidden) {
    StartAndOpen();
    EXPECT_EQ(skinMenu->currentSelectSkin, 0);
    EXPECT_TRUE(ShownActions().empty()) << "the worn skin needs no button";
    EXPECT_TRUE(WornMark(0));
    EXPECT_FALSE(Locked(0));
    // Skin 0 is owned and worn from the start, while 1 to 5 are still locked.
    for (int k = 1; k < 6; ++k) {
        EXPECT_FALSE(WornMark(k));
        EXPECT_TRUE(Locked(k));
    }

    size_t skins = Service<SkinServices>()->GetSkinInstances().size();
    ASSERT_EQ(skinMenu->skinObjects.size(), skins);
    ASSERT_EQ(InView(), skinMenu->skinObjects[0].Get());
    // The copy on show is moved out of the idle root, not duplicated: of six copies, five would
    // remain there.
    EXPECT_EQ(skinMenu->skinIdleRoot->childCount(), skins - 1);
    for (const auto& copy : skinMenu->skinObjects) {
        bool inView = copy.Get() == InView();
        // Passing true searches inactive objects as well, so the animator of an idle copy is found
        // even if the copy is switched off. Out of view it stands still at speed 0.
        EXPECT_EQ(copy->GetComponentInChildren<engine::Animator>(true)->speed,
                  inView ? 1.0f : 0.0f);
        EXPECT_EQ(copy->localScale().x, UI_SkinMenu::kViewScale);
        std::vector<engine::WorldDrawable*> drawables;
        copy->GetComponentsInChildren(drawables, true);
        for (engine::WorldDrawable* d : drawables) {
            EXPECT_EQ(d->sortingLayerName, "UI") << "painted inside the window";
        }
    }

    // Opening again after wearing another skin starts from the worn one.
    users->UnlockSkin(2);
    users->SetCurrentSelectSkin(2);
    // Skin 4 is looked at but not worn. Opening again must therefore go to 2 and put the copy of 4
    // back among the idle ones.
    LookAt(4);
    Tap("UI_SkinMenu/Panel/BackButton");
    Tap("UI_Menu/Bottom/SkinMenuButton");
    EXPECT_EQ(skinMenu->currentSelectSkin, 2);
    EXPECT_EQ(InView(), skinMenu->skinObjects[2].Get());
    EXPECT_EQ(skinMenu->skinIdleRoot->childCount(), skins - 1) << "only one copy is out";
    EXPECT_TRUE(ShownActions().empty());
}

// The skins are looked at one after another in the same open window, so a button or a copy left
// over from the skin before would fail the next row.
TEST_F(SkinMenuTest, ASkinNotOwnedOffersExactlyItsOneWayToBeUnlocked) {
    StartAndOpen();
    // Owned but not put on, for the row that expects the wear button.
    users->UnlockSkin(2);
    struct Case {
        int skin;
        Strings shown;
        const char* price;
    };
    const Case cases[] = {
        {1, {"GoldUnlockButton"}, "150"},
        {3, {"ToTurntableButton"}, nullptr},
        {4, {"ToTurntableButton"}, nullptr},
        {5, {"AdUnlockButton"}, nullptr},
        {2, {"SelectSkinButton"}, nullptr},  // owned, not worn
        {0, {}, nullptr},                    // worn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        LookAt(c.skin);
        EXPECT_EQ(skinMenu->currentSelectSkin, c.skin);
        EXPECT_EQ(ShownActions(), c.shown);
        EXPECT_EQ(InView(), skinMenu->skinObjects[c.skin].Get());
        // The price text is compared only where gold is the way; in the other rows its button is
        // hidden.
        if (c.price) {
            EXPECT_EQ(skinMenu->goldUnlockText->text, c.price);
        }
    }
}

// The price is 150. With 149 the press changes nothing; 11 more make 160, and the purchase leaves
// 10.
TEST_F(SkinMenuTest, GoldUnlocksOnlyWhenEnoughIsHeldAndKeepsTheSkinInView) {
    StartAndOpen();
    users->AddOnSubGold(149);
    LookAt(1);
    Press("GoldUnlockButton");
    EXPECT_FALSE(Owns(1));
    EXPECT_EQ(users->GetGold(), 149);
    EXPECT_EQ(ShownActions(), (Strings{"GoldUnlockButton"}));

    users->AddOnSubGold(11);
    Press("GoldUnlockButton");
    EXPECT_TRUE(Owns(1));
    EXPECT_EQ(users->GetGold(), 10);
    EXPECT_EQ(skinMenu->goldText->text, "10");
    EXPECT_EQ(skinMenu->currentSelectSkin, 1);
    EXPECT_FALSE(Locked(1));
    // Buying does not put the skin on, so the wear button takes the place of the gold button.
    EXPECT_EQ(ShownActions(), (Strings{"SelectSkinButton"}));
    // Read while the menu is still open, so the purchase itself must have saved. The 0 in the list
    // is the skin owned from the start.
    EXPECT_NE(StoredText(UserDataService::kUserDataKey).find("\"hasSkins\":[0,1]"),
              std::string::npos);
}

// An empty purse is enough for a price of 0. A price of -50 counts as 0 as well: subtracted as
// written, it would have raised the gold to 50.
TEST_F(SkinMenuTest, AGoldSkinPricedAtNothingIsUnlockedAtOnceAndANegativePricePaysNothing) {
    WriteAsset("tables/SkinConfigs.json", R"({"configs": [
        {"ID": 2, "GoldUnlockCost": 0, "TurntableUnlock": 0},
        {"ID": 3, "GoldUnlockCost": -50, "TurntableUnlock": 0}]})");
    StartAndOpen();
    for (int skin : {2, 3}) {
        SCOPED_TRACE(skin);
        LookAt(skin);
        EXPECT_EQ(skinMenu->goldUnlockText->text, "0");
        Press("GoldUnlockButton");
        EXPECT_TRUE(Owns(skin));
        EXPECT_EQ(users->GetGold(), 0);
    }
    LookAt(1);
    EXPECT_EQ(ShownActions(), (Strings{"AdUnlockButton"}))
        << "a skin without a row is a video skin";
}

TEST_F(SkinMenuTest, AVideoUnlocksTheSkinLookedAtOnlyWhenWatchedToItsEnd) {
    StartAndOpen();
    java->SetPolicy(AdsPolicy::Fail);
    LookAt(5);
    size_t mark = Events().size();
    Press("AdUnlockButton");
    // The click is reported even though the video fails; the second event and the skin come only
    // with a video watched to its end.
    EXPECT_EQ(EventsSince(mark), (Strings{"AD_UnlockSkin_Click_5"}));
    EXPECT_FALSE(Owns(5));

    java->SetPolicy(AdsPolicy::Complete);
    // Counted again, so the click of the failed try stays out of the next comparison.
    mark = Events().size();
    Press("AdUnlockButton");
    EXPECT_EQ(EventsSince(mark), (Strings{"AD_UnlockSkin_Click_5", "AD_UnlockSkin_5"}));
    EXPECT_TRUE(Owns(5));
    EXPECT_FALSE(Locked(5));
    EXPECT_EQ(skinMenu->currentSelectSkin, 5);
    EXPECT_EQ(ShownActions(), (Strings{"SelectSkinButton"}));
}

TEST_F(SkinMenuTest, WearingMovesTheWornMarkAtOnceAndIsSaved) {
    StartAndOpen();
    // Granted directly through the service, so looking at it afterwards brings up the wear button.
    users->UnlockSkin(2);
    LookAt(2);
    Press("SelectSkinButton");
    EXPECT_EQ(users->userData.currentSkin, 2);
    EXPECT_TRUE(WornMark(2));
    EXPECT_FALSE(WornMark(0));
    EXPECT_TRUE(ShownActions().empty());
    EXPECT_NE(StoredText(UserDataService::kUserDataKey).find("\"currentSkin\":2"),
              std::string::npos);

    // Leaving the menu dresses the player in the skin worn.
    Manager<UIManager>()->CloseWindows<UI_SkinMenu>();
    // The skin worn in play comes from SkinServices; the menu's skinObjects hold the copies for
    // display.
    engine::GameObject* skin = Service<SkinServices>()->GetSkinInstances()[2].Get();
    EXPECT_TRUE(skin->IsChildOf(Manager<PlayerManager>()->GetPlayer()->gameObject()));
}

TEST_F(SkinMenuTest, AWheelSkinLeadsToTheWheelAndClosesTheSkinMenu) {
    StartAndOpen();
    LookAt(3);
    Press("ToTurntableButton");
    EXPECT_FALSE(skinMenu->isOpening);
    EXPECT_TRUE(Window<UI_Turntable>()->isOpening);
}

TEST_F(SkinMenuTest, TheFrameFollowsTheSkinLookedAtWhileTheWornMarkStays) {
    StartAndOpen();
    // Collects all framed items, so two frames at once, or none, fail the comparison too.
    auto framed = [&] {
        std::vector<int> out;
        for (const auto& item : skinMenu->skinItems) {
            if (item->lookedGroup->activeSelf()) {
                out.push_back(item->itemID);
            }
        }
        return out;
    };
    EXPECT_EQ(framed(), std::vector<int>{0}) << "opening looks at the worn skin";
    users->UnlockSkin(3);
    LookAt(3);
    EXPECT_EQ(framed(), std::vector<int>{3});
    EXPECT_TRUE(WornMark(0)) << "still worn";
    EXPECT_FALSE(WornMark(3));
    // Wearing brings the worn mark to where the frame already is, and the frame does not move.
    Press("SelectSkinButton");
    EXPECT_EQ(framed(), std::vector<int>{3});
    EXPECT_TRUE(WornMark(3));
}
