// The game with the keyboard alone, through the real game and scripted keys: the target frame a
// keyboard player breaks and places with, and the backpack worked without a pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/AppScriptHost.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_CompositeItem.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/ui/WorldPointer.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

namespace {

constexpr int kLog = 12;
constexpr int kPlanks = 14;
constexpr int kSoil = 1;

std::string Press(const std::string& key) {
    return "key down " + key + "\nwait 1\nkey up " + key + "\nwait 1\n";
}

std::string WithShift(const std::string& key) {
    return "key down shift\n" + Press(key) + "key up shift\nwait 1\n";
}

// A fresh player on the first level, started from the menu on the keys: Return shows the
// focus, Return starts, Escape closes the level's help where it shows; the play field is then in
// front.
class KeyboardTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        Play(Press("return") + Press("return") + "wait 30\n");
        if (Manager<UIManager>()->openHelpHnadle.Get()) {
            Play(Press("escape"));
        }
        Play("wait 60\n");
        ASSERT_TRUE(Service<GameService>()->IsProcessing());
        ASSERT_TRUE(Manager<UIManager>()->GetWindows<UI_GameProcessing>()->isOpening);
        engine::InputScope* front = engine::UINavigation::current()->front();
        ASSERT_TRUE(front && front->gameObject()->name() == "UI_GameProcessing")
            << (front ? front->gameObject()->Path() : "none");
    }
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    Player& player() { return *Manager<PlayerManager>()->GetPlayer(); }
    WorldPointer& pointer() {
        return *scene().Find("Main/Canvas/UI_GameProcessing")->GetComponent<WorldPointer>();
    }
    engine::GameObject& frame() {
        return *scene().Find("Main/Canvas/UI_GameProcessing/WorldTarget");
    }
    bool BlockAt(engine::Vector2 cell) {
        return engine::Physics2D::OverlapPoint(cell, static_cast<uint32_t>(player().blockLayer));
    }
    int Count(int id) {
        int n = 0;
        for (const ItemData& slot : Service<UserDataService>()->CurrentModeItemData()) {
            n += slot.id == id ? slot.count : 0;
        }
        return n;
    }
    // Walks the focus onto `target` with the arrow keys, the way a player steers it: along the
    // longer way to go first, the other when that way leads nowhere.
    void WalkFocusTo(engine::Button* target) {
        engine::UINavigation* navigation = engine::UINavigation::current();
        for (int i = 0; i < 40 && navigation->selected() != target; ++i) {
            engine::Button* from = navigation->selected();
            if (!from) {
                Play(Press("down"));
                continue;
            }
            engine::Vector2 to = CentreOf(*target) - CentreOf(*from);
            bool across = std::abs(to.x) > std::abs(to.y);
            for (bool horizontal : {across, !across}) {
                float d = horizontal ? to.x : to.y;
                if (std::abs(d) < 1.0f) {
                    continue;
                }
                Play(Press(horizontal ? (d > 0 ? "right" : "left") : (d > 0 ? "up" : "down")));
                if (navigation->selected() != from) {
                    break;
                }
            }
        }
        ASSERT_EQ(navigation->selected(), target) << "the focus stopped at " << Focused();
    }
    static engine::Vector2 CentreOf(const engine::Button& button) {
        return button.gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
    }
    std::string Focused() {
        engine::Button* b = engine::UINavigation::current()->selected();
        return b ? b->gameObject()->name() : "";
    }

    AppScriptHost host;
};

}  // namespace

TEST_F(KeyboardTest, ShiftAndTheMovementKeysStepTheTargetAndKBreaksAndPlacesThere) {
    // The keys bring out the frame, resting on the cell ahead at the feet.
    Play(Press("2"));
    ASSERT_TRUE(frame().activeSelf());
    engine::Vector2 rest = WorldPointer::RestCell(player());
    EXPECT_EQ(pointer().KeyCell(player()), rest);

    // Shift and S step it down onto the ground ahead; the player does not walk meanwhile.
    float x = player().gameObject()->position().x;
    Play(WithShift("s"));
    engine::Vector2 ground{rest.x, rest.y - 1.0f};
    EXPECT_EQ(pointer().KeyCell(player()), ground);
    EXPECT_NEAR(player().gameObject()->position().x, x, 0.01f) << "Shift holds the walk";
    ASSERT_TRUE(BlockAt(ground));
    Play(Press("k") + "wait 2\n");
    EXPECT_FALSE(BlockAt(ground)) << "K breaks the block under the frame";

    // Placing: with a block in hand, K fills the empty cell again.
    ASSERT_TRUE(Service<UserDataService>()->AddItem(kSoil, 1));
    Play(Press("1") + Press("k") + "wait 2\n");
    EXPECT_TRUE(BlockAt(ground)) << "K places the selected block in the empty cell";

    // The frame never steps out of reach, however often the key is pressed.
    Play(WithShift("d") + WithShift("d") + WithShift("d") + WithShift("d"));
    EXPECT_TRUE(player().InTapReach(pointer().KeyCell(player())));
    EXPECT_GT(pointer().KeyCell(player()).x, ground.x);

    // Turning puts it back at rest, on the side the player now faces.
    Play("key down a\nwait 3\nkey up a\nwait 2\n");
    EXPECT_EQ(pointer().KeyCell(player()), WorldPointer::RestCell(player()));
    EXPECT_LT(pointer().KeyCell(player()).x, player().gameObject()->position().x);

    // Behind the pause panel there is no frame and K breaks nothing.
    engine::Vector2 under = WorldPointer::RestCell(player()) + engine::Vector2{0.0f, -1.0f};
    ASSERT_TRUE(BlockAt(under));
    Play(Press("escape") + WithShift("s") + Press("k"));
    EXPECT_FALSE(frame().activeSelf());
    EXPECT_TRUE(BlockAt(under));
    Play(Press("escape"));
    ASSERT_TRUE(Service<GameService>()->IsProcessing());

    // A click hands the world back to the pointer: the frame goes until a key is pressed.
    Play(Press("2"));
    ASSERT_TRUE(frame().activeSelf());
    Play("mouse down 5 5\nwait 1\nmouse up 5 5\nwait 1\n");
    EXPECT_FALSE(frame().activeSelf());
}

TEST_F(KeyboardTest, TheKeysOpenTheBackpackChooseARecipeCraftAndClose) {
    ASSERT_TRUE(Service<UserDataService>()->AddItem(kLog, 1));
    auto* packer = Manager<UIManager>()->GetWindows<UI_Packer>();
    Play(Press("i"));
    ASSERT_TRUE(packer->isOpening);

    // The arrows walk the focus to the first recipe's craft button; Return crafts it.
    engine::Button* craft = packer->compositeItems.front()->clickButton.Get();
    ASSERT_NE(craft, nullptr);
    ASSERT_NO_FATAL_FAILURE(WalkFocusTo(craft));
    Play(Press("return"));
    EXPECT_EQ(Count(kLog), 0);
    EXPECT_EQ(Count(kPlanks), 4);

    // I closes it again, and so does Escape after I opens it once more.
    Play(Press("i"));
    EXPECT_FALSE(packer->isOpening);
    Play(Press("i") + Press("escape"));
    EXPECT_FALSE(packer->isOpening);
    EXPECT_TRUE(Service<GameService>()->IsProcessing()) << "Escape closed the backpack, no pause";
}

TEST_F(KeyboardTest, TheFocusCarriesAnItemFromTheBagOntoTheBar) {
    UserDataService& data = *Service<UserDataService>();
    ASSERT_TRUE(data.AddItem(kLog, 1));
    const int bagSlot = 9;
    data.ReplaceItemData(0, bagSlot);
    auto* packer = Manager<UIManager>()->GetWindows<UI_Packer>();
    Play(Press("i"));
    ASSERT_TRUE(packer->isOpening);

    auto button = [](engine::Component* cell) {
        return cell->gameObject()->GetComponent<engine::Button>();
    };
    engine::Button* from = button(packer->packerItems[bagSlot - packer->rowCount].Get());
    engine::Button* to = button(packer->itemList[3].Get());
    ASSERT_TRUE(from && to);
    // Return on an empty cell takes nothing.
    ASSERT_NO_FATAL_FAILURE(WalkFocusTo(to));
    Play(Press("return"));
    ASSERT_NO_FATAL_FAILURE(WalkFocusTo(from));
    Play(Press("return"));
    EXPECT_EQ(data.CurrentModeItemData()[bagSlot].id, kLog) << "taking moves nothing yet";
    ASSERT_NO_FATAL_FAILURE(WalkFocusTo(to));
    Play(Press("return"));
    EXPECT_EQ(data.CurrentModeItemData()[3].id, kLog) << "the log is on the bar's fourth cell";
    EXPECT_FALSE(data.CurrentModeItemData()[bagSlot].HasData());

    // Closing while an item is carried puts it back where it was.
    Play(Press("return") + Press("escape") + Press("i"));
    ASSERT_TRUE(packer->isOpening);
    ASSERT_NO_FATAL_FAILURE(WalkFocusTo(from));
    Play(Press("return"));
    EXPECT_EQ(data.CurrentModeItemData()[3].id, kLog) << "the carry ended with the window";
}
