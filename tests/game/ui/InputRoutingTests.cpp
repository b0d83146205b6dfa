// Keys, the mouse and (later) pads reach only the window in front, through the real game and
// scripted play: what a player presses behind a backpack, a pause panel or an advertisement
// must not reach the player on the play field.
#include <functional>

#include "game/platform/SimulatedAd.hpp"
#include "game/ui/HudFixture.hpp"
#include "game/ui/UI_Confirm.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Settings.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/UI_StoreNotice.hpp"
#include "game/ui/UI_Turntable.hpp"

namespace {

// A key pressed for one frame and let go.
std::string Press(const std::string& key) {
    return "key down " + key + "\nwait 1\nkey up " + key + "\nwait 1\n";
}

// Every play key held for a few frames: movement, jump, attack, the item bar and the button keys.
const char* const kPlayKeys[] = {"d", "left", "w", "space", "j", "3", "e", "b", "t"};

std::string HoldPlayKeys() {
    std::string down;
    std::string up;
    for (const char* key : kPlayKeys) {
        down += std::string("key down ") + key + "\n";
        up += std::string("key up ") + key + "\n";
    }
    return down + "wait 3\n" + up + "wait 1\n";
}

}  // namespace

class InputRoutingTest : public HudTest {
  protected:
    template <class T>
    T* Window() {
        return Manager<UIManager>()->GetWindows<T>();
    }
    bool Paused() { return Window<UI_GamePause>()->isOpening; }
    SimulatedAd* ShownAd() { return scene().FindObjectOfType<SimulatedAd>(); }
};

TEST_F(InputRoutingTest, KeysBehindTheBackpackAndThePausePanelDoNotReachThePlayer) {
    StartGame(false);
    Play(Press("i"));
    ASSERT_TRUE(Window<UI_Packer>()->isOpening);
    commands.Clear();
    Play(HoldPlayKeys());
    EXPECT_TRUE(commands.names.empty()) << commands.names.front();
    EXPECT_EQ(Service<UserDataService>()->GetCurrentSelectID(), 0);
    Play(Press("i"));
    EXPECT_FALSE(Window<UI_Packer>()->isOpening);

    Play(Press("escape"));
    ASSERT_TRUE(Paused());
    EXPECT_EQ(eng->timeScale(), 0.0f);
    commands.Clear();
    Play(HoldPlayKeys() + Press("i"));
    EXPECT_TRUE(commands.names.empty()) << commands.names.front();
    EXPECT_FALSE(Window<UI_Packer>()->isOpening) << "I opened the backpack over the pause panel";
    // The mouse on the joystick area is stopped by the panel's shade.
    engine::Vector2 stick = JoystickScreenCentre();
    Play("mouse down " + Point(stick) + "\nwait 3\nmouse up " + Point(stick) + "\nwait 1\n");
    EXPECT_EQ(commands.Count("PlayerMove"), 0);

    Play(Press("escape"));
    EXPECT_FALSE(Paused());
    EXPECT_EQ(eng->timeScale(), 1.0f);
    commands.Clear();
    Play(Press("space"));
    EXPECT_EQ(commands.Count("PlayerJump"), 1);
}

TEST_F(InputRoutingTest, AWindowOpeningOverHeldKeysStopsThePlayer) {
    StartGame(false);
    Play("key down d\nwait 2\n");
    ASSERT_GT(commands.Count("PlayerMove"), 0);
    commands.Clear();
    Play(Press("i") + "wait 3\nkey up d\nwait 1\n");
    ASSERT_TRUE(Window<UI_Packer>()->isOpening);
    EXPECT_EQ(commands.Count("PlayerStop"), 1);
    ASSERT_FALSE(commands.names.empty());
    EXPECT_EQ(commands.names.back(), "PlayerStop") << "moved on behind the backpack";
}

TEST_F(InputRoutingTest, EscapeClosesTheWindowInFrontAndOnlyPausesFromThePlayField) {
    struct Case {
        const char* menuButton;
        std::function<bool()> open;
    };
    const Case cases[] = {
        {"Bottom/SkinMenuButton", [this] { return Window<UI_SkinMenu>()->isOpening; }},
        {"Bottom/TurntableButton", [this] { return Window<UI_Turntable>()->isOpening; }},
        {"Bottom/HelpButton",
         [this] { return Manager<UIManager>()->openHelpHnadle.Get() != nullptr; }},
        {"SettingsButton", [this] { return Window<UI_Settings>()->isOpening; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuButton);
        Play(std::string("tap Main/Canvas/UI_Menu/") + c.menuButton + "\nwait 3\n");
        ASSERT_TRUE(c.open());
        Play(Press("escape") + "wait 1\n");
        EXPECT_FALSE(c.open());
        EXPECT_TRUE(Window<UI_Menu>()->isOpening);
        EXPECT_FALSE(Paused());
    }
    // Escape on the menu itself does nothing.
    Play(Press("escape"));
    EXPECT_TRUE(Window<UI_Menu>()->isOpening);

    // A sandbox world quit from the pause panel is saved, so a new one asks for confirmation,
    // which Escape answers with "back".
    StartGame(true);
    Play(Press("escape") + "tap Main/Canvas/UI_GamePause/Board/QuitButton\nwait 2\n");
    ASSERT_TRUE(Window<UI_Menu>()->isOpening);
    Play("tap Main/Canvas/UI_Menu/Center/SandBoxButton\nwait 2\n");
    ASSERT_TRUE(Window<UI_Confirm>()->isOpening);
    Play(Press("escape"));
    EXPECT_FALSE(Window<UI_Confirm>()->isOpening);
    EXPECT_TRUE(Window<UI_Menu>()->isOpening);
    EXPECT_EQ(Service<GameService>()->gameState, eGameState::NotStarted);
}

TEST_F(InputRoutingTest, AnAdvertisementTakesEscapeBeforeAnyWindowAndThePausePanel) {
    java->SetPolicy(AdsPolicy::Visible);
    Play(
        "tap Main/Canvas/UI_Menu/Bottom/TurntableButton\nwait 2\n"
        "tap Main/Canvas/UI_Turntable/Panel/StartButton\nwait 2\n");
    ASSERT_NE(ShownAd(), nullptr);
    Play(Press("escape") + "wait 2\n");
    EXPECT_EQ(ShownAd(), nullptr);
    EXPECT_TRUE(Window<UI_Turntable>()->isOpening) << "Escape went past the advertisement";
    Play(Press("escape"));
    EXPECT_FALSE(Window<UI_Turntable>()->isOpening);

    // Retrying a lost level shows an interstitial over the new game's play field.
    StartGame(false);
    Service<GameService>()->GameFinished(false);
    Play("wait 1\ntap Main/Canvas/UI_GameLose/Board/ReSetButton\nwait 2\n");
    ASSERT_TRUE(hud->isOpening);
    ASSERT_NE(ShownAd(), nullptr);
    Play(Press("escape") + "wait 2\n");
    EXPECT_EQ(ShownAd(), nullptr);
    EXPECT_FALSE(Paused()) << "the pause panel opened under the advertisement";
    Play(Press("escape"));
    EXPECT_TRUE(Paused());
}

TEST_F(InputRoutingTest, EscapeClosesTheSettingsOverThePausePanelAndTheStoreNoticeOverPlay) {
    StartGame(false);
    Play(Press("escape") + "tap Main/Canvas/UI_GamePause/Board/SettingsButton\nwait 2\n");
    ASSERT_TRUE(Window<UI_Settings>()->isOpening);
    Play(Press("escape"));
    EXPECT_FALSE(Window<UI_Settings>()->isOpening);
    EXPECT_TRUE(Paused()) << "one Escape closed two windows";
    Play(Press("escape"));
    EXPECT_FALSE(Paused());

    // A save that failed mid-game: the notice shows over the play field, the player keeps
    // walking, and Escape closes the notice before it would pause.
    eng->prefs().ReportTrouble(engine::StoreTroubleKind::WriteFailed, "test");
    Play("wait 1\n");
    ASSERT_TRUE(Window<UI_StoreNotice>()->isOpening);
    commands.Clear();
    Play("key down d\nwait 2\nkey up d\nwait 1\n");
    EXPECT_GT(commands.Count("PlayerMove"), 0) << "the notice took the keys from the play field";
    Play(Press("escape"));
    EXPECT_FALSE(Window<UI_StoreNotice>()->isOpening);
    EXPECT_FALSE(Paused());
    Play(Press("escape"));
    EXPECT_TRUE(Paused());
}
