// The in-game HUD through the real game: a headless run of the main scene, games started
// through the game service, touches, the mouse and keys played by scripts. The player's side of
// the bus is taken by a recorder registered before the scene loads, so every command the HUD
// raises is seen exactly as the player would receive it.
#include "game/creatures/Player.hpp"
#include "game/ui/HudFixture.hpp"
#include "game/ui/HudHunger.hpp"
#include "game/ui/LanguageService.hpp"

// --- Opening and closing -------------------------------------------------------------------

TEST_F(HudTest, OpensExactlyWhileTheGameIsProcessing) {
    // Loading the scene alone must not open the window. The two closings below take different
    // routes, a finished game and a return to the not-started state, and both are checked without
    // a frame in between.
    EXPECT_FALSE(hud->isOpening);
    StartGame(false);
    EXPECT_TRUE(hud->isOpening);
    EXPECT_EQ(hud->levelText->text, "关卡 1");
    EXPECT_FALSE(Shown(hud->worldTimeBG->GetComponent<engine::RectTransform>()));
    Service<GameService>()->GameFinished(false);
    EXPECT_FALSE(hud->isOpening);
    StartGame(true);
    EXPECT_TRUE(hud->isOpening);
    Service<GameService>()->GameNotStarted();
    EXPECT_FALSE(hud->isOpening);
}

TEST_F(HudTest, FirstVisitOfEachModeShowsItsHelpOnce) {
    // SetUp marks both helps as seen, so they are made unseen again here.
    userData->levelModeGuideComplete = false;
    userData->sandBoxGuidComplete = false;
    StartGame(true);
    EXPECT_TRUE(Shown(hud->sandBoxTipsButton.Get()));
    // The flag is already set while the tips are still up, so a game left before they are closed
    // does not show them again.
    EXPECT_TRUE(userData->sandBoxGuidComplete);
    Tap("SandBoxTipsButton");
    EXPECT_FALSE(Shown(hud->sandBoxTipsButton.Get()));
    StartGame(true);
    EXPECT_FALSE(Shown(hud->sandBoxTipsButton.Get()));

    // Two sandbox visits have passed by now, and the level mode's own flag is still untouched.
    EXPECT_FALSE(userData->levelModeGuideComplete);
    StartGame(false);
    EXPECT_TRUE(userData->levelModeGuideComplete);
    EXPECT_FALSE(Shown(hud->sandBoxTipsButton.Get()));
    // The help menu may still be loading or may already have its handle one frame after the start;
    // either one shows that it was asked for.
    EXPECT_TRUE(Manager<UIManager>()->isLoadingHelpMenu || Manager<UIManager>()->openHelpHnadle);
}

// The first sandbox's tips ask for a tap, a click or any key, whichever the player uses, and go
// on any of them.
TEST_F(HudTest, TheSandboxTipsAskForThisPlayersInputAndCloseOnIt) {
    // The expected hints are English, so a failed switch of language would make every case below
    // fail for the wrong reason.
    ASSERT_TRUE(LanguageService::Ins()->SetLanguage("en"));
    engine::Text* hint = scene()
                             .Find("Main/Canvas/UI_GameProcessing/SandBoxTipsButton")
                             ->FindInChildren("Hint")
                             ->GetComponent<engine::Text>();
    // Each device is used once before the game (where the press does nothing), and then to
    // close the tips.
    struct Case {
        const char* name;
        std::string before, close;
        const char* asks;
    };
    const std::string tips = "Main/Canvas/UI_GameProcessing/SandBoxTipsButton";
    const Case cases[] = {
        {"touch", "touch down 0 10 540\nwait 1\ntouch up 0 10 540\nwait 1\n",
         "tap " + tips + "\nwait 1\n", "Tap anywhere to continue"},
        {"mouse", "mouse down 10 540\nwait 1\nmouse up 10 540\nwait 1\n",
         "mouse down 960 540\nwait 1\nmouse up 960 540\nwait 1\n", "Click anywhere to continue"},
        {"keys", "key down f1\nwait 1\nkey up f1\nwait 1\n",
         "key down f1\nwait 1\nkey up f1\nwait 1\n", "Press any key to continue"},
        {"pad", "pad press back\nwait 1\n", "pad press back\nwait 1\n",
         "Press any key to continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its game running. The HUD has to be closed before the next device
        // is used, so that this press is made outside a game.
        Service<GameService>()->GameNotStarted();
        Play(c.before);
        // Showing the tips sets this flag, so it is cleared again for each device.
        userData->sandBoxGuidComplete = false;
        StartGame(true);
        Frames(1);
        ASSERT_TRUE(Shown(hud->sandBoxTipsButton.Get()));
        // Read before the closing press, so the wording can come only from the device used before
        // the game.
        EXPECT_EQ(hint->text, c.asks);
        Play(c.close);
        EXPECT_FALSE(Shown(hud->sandBoxTipsButton.Get()));
    }
}

// A window with fewer pixels than the canvas has units: closed, the HUD must still be wholly
// out of sight (and out of reach); open, it covers the screen.
class HudScreenTest : public GameFixture {};

TEST_F(HudScreenTest, TheClosedHudStaysOutOfSightOnASmallWindow) {
    CreateEngine();
    // The size is set between creating the engine and loading the scene. HudTest's SetUp does both
    // in one go, which is why this test starts from the plain game fixture.
    eng->SetScreenSize(1024, 768);
    LoadScene();
    ASSERT_TRUE(RunUntilStarted());
    auto* hud = Manager<UIManager>()->GetWindows<UI_GameProcessing>();
    ASSERT_NE(hud, nullptr);
    Frames(1);
    // x is the panel's left edge, so 1024 or more puts the whole panel to the right of a window
    // 1024 pixels wide.
    EXPECT_GE(hud->PanelRect()->screenRect().x, 1024.0f);
    Service<GameService>()->GameProcessing(false);
    Frames(1);
    EXPECT_EQ(hud->PanelRect()->screenRect(), (engine::Rect{0, 0, 1024, 768}));
    Service<GameService>()->GameFinished(false);
    // No frame runs after the game ends: the panel has to be out of sight as soon as the window
    // closes.
    EXPECT_GE(hud->PanelRect()->screenRect().x, 1024.0f);
}

// --- Joystick ------------------------------------------------------------------------------

TEST_F(HudTest, JoystickTurnsADragIntoDirectionsAndStopsOnRelease) {
    StartGame(false);
    engine::Vector2 centre = JoystickScreenCentre();
    // Offsets below are multiplied by this to become pixels, so a case means the same distance on
    // the canvas at any window size.
    float s = Scale();
    // Offsets in canvas units; the direction is the unclamped offset's, the thumb stops at 150.
    struct Case {
        engine::Vector2 offset;
        engine::Vector2 direction;
        engine::Vector2 thumb;
    };
    // {120, -160} is 200 units long, so the direction is {120/200, -160/200} = {0.6, -0.8}, and
    // the thumb stops at 150 times that, {90, -120}. {3, 4} is 5 long and already gives a
    // full-length direction, so a small drag is not ignored. A zero offset must give a zero
    // direction, not a division by zero.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},
        {{60, 0}, {1, 0}, {60, 0}},
        {{-300, 0}, {-1, 0}, {-150, 0}},
        {{0, 90}, {0, 1}, {0, 90}},
        {{120, -160}, {0.6f, -0.8f}, {90, -120}},
        {{3, 4}, {0.6f, 0.8f}, {3, 4}},
    };
    // The finger goes down once and stays down through all the cases, so every later offset is a
    // drag of the same grab.
    Play("touch down 0 " + Point(centre) + "\nwait 1\n");
    for (const Case& c : cases) {
        commands.Clear();
        Play("touch move 0 " + Point(centre + c.offset * s) + "\nwait 1\n");
        // A held joystick sends a move even when its direction is zero, so the list must not be
        // empty in the first case either; back() below depends on that.
        ASSERT_FALSE(commands.moves.empty());
        ExpectNear(commands.moves.back(), c.direction, "direction");
        ExpectNear(ThumbPosition(), c.thumb, "thumb");
        EXPECT_EQ(commands.Count("PlayerStop"), 0);
    }
    commands.Clear();
    Play("touch up 0 " + Point(centre) + "\nwait 1\n");
    EXPECT_EQ(commands.Count("PlayerStop"), 1);
    EXPECT_FALSE(hud->isTouchDown);
    ExpectNear(ThumbPosition(), {0, 0}, "thumb after release");
    // The release has been counted, so the five quiet frames show that neither moves nor further
    // stops follow it.
    commands.Clear();
    Play("wait 5\n");
    EXPECT_TRUE(commands.names.empty());
}

TEST_F(HudTest, MouseDrivesTheJoystickWithoutTouches) {
    StartGame(true);
    engine::Vector2 centre = JoystickScreenCentre();
    Play("mouse down " + Point(centre) + "\nwait 1\nmouse move " +
         Point(centre + engine::Vector2{-40, 0}) + "\nwait 1\n");
    // The drag is 40 pixels to the left, and its length drops out: the direction is {-1, 0}, as it
    // would be for a finger.
    ASSERT_FALSE(commands.moves.empty());
    ExpectNear(commands.moves.back(), {-1, 0}, "direction");
    EXPECT_TRUE(Sent("page008"));
    Play("mouse up " + Point(centre) + "\nwait 1\n");
    EXPECT_EQ(commands.Count("PlayerStop"), 1);
}

TEST_F(HudTest, OnlyATouchBeginningInTheAreaAndNotOverUiGrabsTheJoystick) {
    StartGame(false);
    engine::Vector2 centre = JoystickScreenCentre();
    engine::Vector2 jump = ScreenCentre(hud->jumpButton.Get());
    // The joystick's graphics let pointers through: the player may take that touch as a tap.
    Play("touch down 0 " + Point(centre) + "\nwait 1\n");
    EXPECT_FALSE(engine::EventSystem::current()->IsPointerOverGameObject(0));
    Play("touch up 0 " + Point(centre) + "\nwait 1\n");
    // The touch just made grabbed the joystick and sent commands of its own. They are dropped so
    // that the zero below speaks for the touch that begins on the button.
    commands.Clear();

    // Begun on a button, then dragged over the joystick: no grab.
    Play("touch down 0 " + Point(jump) + "\nwait 1\ntouch move 0 " + Point(centre) +
         "\nwait 2\ntouch up 0 " + Point(centre) + "\nwait 1\n");
    EXPECT_EQ(commands.Count("PlayerMove"), 0);
    // The button keeps the touch it was pressed with: dragging away and lifting elsewhere still
    // leaves exactly one jump.
    EXPECT_EQ(commands.Count("PlayerJump"), 1);
    // Begun on the world outside the area.
    Play("touch down 0 " + Point(centre + engine::Vector2{600, 300}) + "\nwait 2\n");
    // Nothing was cleared since the button's touch, so this zero covers both touches. The second
    // finger position is still held down when the grab is checked.
    EXPECT_EQ(commands.Count("PlayerMove"), 0);
    EXPECT_FALSE(hud->isTouchDown);
}

TEST_F(HudTest, TheJoystickKeepsTheFirstFingerWhileASecondTaps) {
    StartGame(false);
    engine::Vector2 centre = JoystickScreenCentre();
    // Finger 0 holds the stick 30 pixels to the right while finger 1 goes down and up elsewhere.
    // The stick has to remember which finger grabbed it, or lifting finger 1 would count as a
    // release.
    Play("touch down 0 " + Point(centre) + "\nwait 1\ntouch move 0 " +
         Point(centre + engine::Vector2{30, 0}) + "\nwait 1\ntouch down 1 900 500\nwait 1\n" +
         "touch up 1 900 500\nwait 1\n");
    EXPECT_TRUE(hud->isTouchDown);
    EXPECT_EQ(commands.Count("PlayerStop"), 0);
    ExpectNear(commands.moves.back(), {1, 0}, "direction");
}

// A source that cancels the first finger: the system took the touch away.
class CancelFirstTouch : public engine::InputSource {
  public:
    // The touch is looked up on every poll, and without a touch 0 nothing is done, so the frames
    // after the cancel pass quietly.
    void Poll(engine::InputState& state) override {
        if (engine::Touch* t = state.FindTouch(0)) {
            state.EndTouch(0, t->position, engine::TouchPhase::Canceled);
        }
    }
};

TEST_F(HudTest, ACancelledTouchLetsGoOfTheJoystick) {
    StartGame(false);
    Play("touch down 0 " + Point(JoystickScreenCentre()) + "\nwait 1\n");
    ASSERT_TRUE(hud->isTouchDown);
    // The script ended with finger 0 still down, so the new source finds that touch on its next
    // poll and ends it as cancelled instead of lifted.
    eng->SetInputSource(std::make_unique<CancelFirstTouch>());
    Frames(3);
    EXPECT_FALSE(hud->isTouchDown);
    // The count runs from the start of the game, so over the three frames the cancel gives one
    // stop and not one per frame.
    EXPECT_EQ(commands.Count("PlayerStop"), 1);
}

TEST_F(HudTest, ClosingWhileHeldStopsThePlayer) {
    StartGame(false);
    Play("touch down 0 " + Point(JoystickScreenCentre()) + "\nwait 1\n");
    ASSERT_TRUE(hud->isTouchDown);
    commands.Clear();
    Service<GameService>()->GameFinished(false);
    // Checked before any frame has run: closing itself lets go of the stick and sends the stop,
    // since the closed HUD's frame step cannot be relied on for it.
    EXPECT_FALSE(hud->isTouchDown);
    EXPECT_EQ(commands.Count("PlayerStop"), 1);
    // The finger is still on the screen here, yet the closed window must not take it up again.
    Frames(3);
    EXPECT_EQ(commands.Count("PlayerMove"), 0);
}

TEST_F(HudTest, OpeningAnOpenHudDoesNotDoubleItsFrameStep) {
    StartGame(false);
    Play("touch down 0 " + Point(JoystickScreenCentre()) + "\nwait 1\n");
    // The window is asked to open while it is already open and the stick is held. A second frame
    // step would give 8 moves in 4 frames instead of 4, and a lost grab would give none.
    Service<GameService>()->GameProcessing(false);
    commands.Clear();
    Frames(4);
    EXPECT_EQ(commands.Count("PlayerMove"), 4);
}

// --- Buttons -------------------------------------------------------------------------------

TEST_F(HudTest, JumpAndAttackActTheMomentTheyArePressed) {
    struct Case {
        bool sandBox;
        const char* button;
        const char* command;
        const char* analytics;
    };
    // The commands are the same in both modes, while the analytics names differ, so each button is
    // pressed once in each mode.
    const Case cases[] = {
        {false, "JumpButton", "PlayerJump", "level_jump_001"},
        {false, "AttackButton", "PlayerAttack", "level_attack_001"},
        {true, "JumpButton", "PlayerJump", "page010"},
        {true, "AttackButton", "PlayerAttack", "page009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Starting a game also clears the recorder, so the counts of each case begin at zero.
        StartGame(c.sandBox);
        engine::GameObject* button = hud->gameObject()->Find(c.button);
        engine::Vector2 at = button->GetComponent<engine::RectTransform>()->screenRect().center();
        Play("touch down 0 " + Point(at) + "\n");
        EXPECT_EQ(commands.Count(c.command), 1) << "on the press itself";
        Play("wait 3\n");
        EXPECT_EQ(commands.Count(c.command), 1) << "holding does not repeat";
        Play("touch up 0 " + Point(at) + "\nwait 1\n");
        // The whole list is compared, not just a count, so a press that also moved or stopped the
        // player would fail here.
        EXPECT_EQ(commands.names, std::vector<std::string>{c.command}) << "release adds nothing";
        EXPECT_TRUE(Sent(c.analytics));
    }
}

TEST_F(HudTest, ClickButtonsRaiseTheirCommands) {
    StartGame(false);
    // The button is offered through the bus. It has to be visible before the tap, hence the
    // assertion that follows.
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
                                       true);
    ASSERT_TRUE(Shown(hud->igniteTNTButton.Get()));
    Tap("IgniteTNTButton");
    EXPECT_EQ(commands.names, std::vector<std::string>{"PlayerIgniteTNT"});
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
                                       false);
    EXPECT_FALSE(Shown(hud->igniteTNTButton.Get()));

    Tap("PauseButton");
    EXPECT_TRUE(Sent("level_stop_001"));
    EXPECT_TRUE(Manager<UIManager>()->GetWindows<UI_GamePause>()->isOpening);
    // The pause window is closed before the next tap, so that the backpack button is pressed with
    // the HUD on its own again.
    Manager<UIManager>()->CloseWindows<UI_GamePause>();

    Tap("OpenPackButton");
    EXPECT_TRUE(Manager<UIManager>()->GetWindows<UI_Packer>()->isOpening);
}

// --- Item bar ------------------------------------------------------------------------------

TEST_F(HudTest, TheItemBarFollowsTheInventory) {
    StartGame(false);
    UserDataService* data = Service<UserDataService>();
    ItemService* itemService = Service<ItemService>();
    // An empty inventory makes the places predictable: item 4 goes to slot 0, item 101 to slot 1,
    // and slot 2 stays empty.
    data->ClearItemData(false);
    ASSERT_TRUE(data->AddItem(4, 3));
    ASSERT_TRUE(data->AddItem(101, 1));
    // Seven slots are also what makes the indexes used below valid.
    ASSERT_EQ(hud->items.size(), 7u);
    UI_ItemListItem* first = hud->items[0].Get();
    UI_ItemListItem* second = hud->items[1].Get();
    UI_ItemListItem* empty = hud->items[2].Get();
    EXPECT_EQ(first->icon->sprite, itemService->GetBlockSprite(4));
    EXPECT_FALSE(first->icon->sprite.empty());
    EXPECT_EQ(first->icon->color.a, 1.0f);
    EXPECT_EQ(first->countText->text, "3");
    EXPECT_EQ(second->countText->text, "") << "a single item shows no number";
    // An empty slot keeps its icon but makes it fully transparent, so emptiness is read from the
    // alpha and not from an inactive object.
    EXPECT_EQ(empty->icon->color.a, 0.0f);
    EXPECT_EQ(empty->countText->text, "");
    // Removing all three empties the slot. The test never asks the bar to refresh, so the change
    // has to reach it from the inventory itself.
    data->SubItem(4, 3);
    EXPECT_EQ(first->icon->color.a, 0.0f);
}

TEST_F(HudTest, TappingASlotSelectsItAndShowsTheEatButtonForFood) {
    StartGame(false);
    UserDataService* data = Service<UserDataService>();
    data->ClearItemData(false);
    data->AddItem(4, 2);
    data->AddItem(300, 2);
    // The food has to be in slot 1, because that is the slot tapped below.
    ASSERT_EQ(data->CurrentModeItemData()[1].id, 300);
    EXPECT_FALSE(Shown(hud->edibleItemButton.Get()));
    commands.Clear();
    Tap("ItemBar/Slot1");
    EXPECT_EQ(data->GetCurrentSelectID(), 1);
    for (size_t i = 0; i < hud->items.size(); ++i) {
        EXPECT_EQ(hud->items[i]->frame->activeSelf(), i == 1) << "frame of slot " << i;
    }
    // Selecting a slot sends the player this one command; the tap on the bar must not attack or
    // move the player as well.
    EXPECT_EQ(commands.names, std::vector<std::string>{"CheckPlayerWeapon"});
    EXPECT_TRUE(Sent("level_made_001"));
    EXPECT_TRUE(Shown(hud->edibleItemButton.Get()));
    Tap("EdibleItemButton");
    EXPECT_EQ(commands.Count("PlayerEdibleItem"), 1);

    hud->items[0]->isReplyClick = false;
    Tap("ItemBar/Slot0");
    EXPECT_EQ(data->GetCurrentSelectID(), 1) << "a slot that ignores clicks";
    // The backpack selects through the bus; the index is kept on the bar.
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateItem, 9);
    // The bar has slots 0 to 6, so an index of 9 from the backpack is brought down to 6. That slot
    // is empty, and so the eat button goes away again.
    EXPECT_EQ(data->GetCurrentSelectID(), 6);
    EXPECT_TRUE(hud->items[6]->frame->activeSelf());
    EXPECT_FALSE(Shown(hud->edibleItemButton.Get()));
}

// --- Texts ---------------------------------------------------------------------------------

TEST_F(HudTest, HealthGoldAndButtonsFollowTheirEvents) {
    StartGame(false);
    GlobalEvent* bus = GlobalEvent::Ins();
    bus->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, 0.25f);
    // The event carries a share of full health from 0 to 1, which becomes the bar's fill as it
    // stands.
    EXPECT_FLOAT_EQ(hud->playerHPImage->fillAmount, 0.25f);
    bus->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, 1.0f);
    EXPECT_FLOAT_EQ(hud->playerHPImage->fillAmount, 1.0f);

    // Compared once before the gold changes, to show that opening fills the text in, and once
    // after, to show that the change is followed without a frame.
    EXPECT_EQ(hud->goldText->text, std::to_string(userData->gold));
    Service<UserDataService>()->AddOnSubGold(75);
    EXPECT_EQ(hud->goldText->text, std::to_string(userData->gold));

    EXPECT_FALSE(Shown(hud->sleepButton.Get()));
    bus->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive, true);
    EXPECT_TRUE(Shown(hud->sleepButton.Get()));
    bus->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive, false);
    EXPECT_FALSE(Shown(hud->sleepButton.Get()));

    // Closed, the window stops following the gold.
    Service<GameService>()->GameNotStarted();
    // The text is kept as it was at closing. Gold added afterwards must leave it alone, so it is
    // out of date until the window is filled again.
    std::string shown = hud->goldText->text;
    Service<UserDataService>()->AddOnSubGold(5);
    EXPECT_EQ(hud->goldText->text, shown);
}

TEST_F(HudTest, LevelTextIsSetOnOpening) {
    // The level changes while the HUD is closed, so the text can be right only if opening reads it
    // from the record.
    Service<UserDataService>()->AddOnSubLevel(11);
    StartGame(false);
    EXPECT_EQ(hud->levelText->text, "关卡 " + std::to_string(userData->level));
    std::string shown = hud->levelText->text;
    Service<UserDataService>()->AddOnSubLevel(1);
    // Four seconds is longer than the sandbox's three-second refresh, which shows that a level
    // game does not run that refresh on its text.
    RunSeconds(4);
    EXPECT_EQ(hud->levelText->text, shown);
}

TEST_F(HudTest, SandBoxClockTextsRefreshEveryThreeSeconds) {
    BackGroupManager* clock = Manager<BackGroupManager>();
    StartGame(true);
    EXPECT_TRUE(Shown(hud->worldTimeText.Get()));
    // A new world starts on day 1 at noon.
    EXPECT_EQ(hud->levelText->text, "第1天");
    EXPECT_EQ(hud->worldTimeText->text, "12:00");

    clock->worldDay = 4;
    // 23.5 of 24 hours have passed, and the text reads 23:00 because it shows whole hours and
    // drops the half.
    clock->worldTime = clock->oneDayTotalTime * 23.5f / 24.0f;
    // 2.8 seconds falls short of the refresh and 2.8 + 0.4 = 3.2 is past it, so the two checks
    // stand on either side of the third second.
    RunSeconds(2.8);
    EXPECT_EQ(hud->levelText->text, "第1天") << "not before three seconds";
    RunSeconds(0.4);
    EXPECT_EQ(hud->levelText->text, "第4天");
    EXPECT_EQ(hud->worldTimeText->text, "23:00");
}

// --- Sleep ---------------------------------------------------------------------------------

TEST_F(HudTest, SleepingByDayIsRefusedWithATip) {
    BackGroupManager* clock = Manager<BackGroupManager>();
    clock->worldTime = clock->oneDayTotalTime * 12.0f / 24.0f;
    StartGame(true);
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive,
                                       true);
    Tap("SleepButton");
    // A refusal leaves the player and the mask alone; the tip is the whole answer.
    EXPECT_EQ(commands.Count("PlayerSleep"), 0);
    EXPECT_TRUE(Shown(hud->tipsText.Get()));
    EXPECT_EQ(hud->tipsText->text, "你只能在晚上睡觉");
    EXPECT_FALSE(Shown(hud->sleepMask.Get()));
    RunSeconds(2.5);
    // The first tip would be gone after 3 seconds. Shown again at 2.5, it is still there at 5.0
    // and gone at 5.6, which is 3.1 seconds after the second showing.
    hud->ShowTips("你只能在晚上睡觉");
    RunSeconds(2.5);
    EXPECT_TRUE(Shown(hud->tipsText.Get())) << "a new tip restarts the three seconds";
    RunSeconds(0.6);
    EXPECT_FALSE(Shown(hud->tipsText.Get()));
}

TEST_F(HudTest, SleepingAtNightFadesToBlackAndBackAndSavesTheWorld) {
    BackGroupManager* clock = Manager<BackGroupManager>();
    StartGame(true);
    clock->worldTime = clock->oneDayTotalTime * 22.0f / 24.0f;
    // The click judges by the hour that the clock's own step works out, so one frame has to pass
    // after the time is set.
    Frames(1);
    // With nothing stored yet, the save found later must come from the sleep.
    ASSERT_FALSE(HasStored(MapService::kMapDataKey));
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive,
                                       true);
    hud->OnSleepClick();
    // The first of two such commands, sent with the click; the second comes when the screen is
    // clear again.
    EXPECT_EQ(commands.names, std::vector<std::string>{"PlayerSleep"});
    EXPECT_TRUE(Shown(hud->sleepMask.Get()));
    // The mask covers the controls, and the keys that stand in for them.
    Play("key down b\nkey down d\nwait 1\nkey up b\nkey up d\nwait 1\n");
    Tap("SleepMask");
    EXPECT_EQ(commands.names, std::vector<std::string>{"PlayerSleep"});
    RunSeconds(0.4);
    // The bounds are wide because the frames played above have already added to the fade. They say
    // no more than that it is under way, neither clear nor black.
    EXPECT_GT(hud->sleepMask->color.a, 0.2f);
    EXPECT_LT(hud->sleepMask->color.a, 0.9f);
    RunSeconds(0.55);
    EXPECT_GT(hud->sleepMask->color.a, 0.9f);
    EXPECT_TRUE(HasStored(MapService::kMapDataKey)) << "saved while the screen is black";
    // The sleeper lay down at 22:00 on day 1 and wakes at 7:00 on day 2, so the clock has to pass
    // midnight and count the day.
    EXPECT_EQ(clock->GetTotalDay(), 2) << "the sleeper wakes the next morning";
    EXPECT_NEAR(clock->GetThatDayTime(), 7.0f, 0.1f);
    RunSeconds(0.5);
    EXPECT_GT(hud->sleepMask->color.a, 0.05f) << "fading back";
    EXPECT_LT(hud->sleepMask->color.a, 0.8f);
    // Still one command half-way through the fade back: the second must wait until the mask is
    // gone.
    EXPECT_EQ(commands.Count("PlayerSleep"), 1);
    RunSeconds(0.5);
    EXPECT_FALSE(Shown(hud->sleepMask.Get()));
    EXPECT_EQ(commands.names, (std::vector<std::string>{"PlayerSleep", "PlayerSleep"}));

    struct Case {
        float hour;
        bool sleeps;
    };
    // Exactly six and eighteen o'clock are night.
    for (Case c : {Case{6.0f, true}, Case{18.0f, true}, Case{6.5f, false}, Case{22.0f, true}}) {
        SCOPED_TRACE(c.hour);
        StartGame(true);
        // Set directly and followed at once by the click; a frame in between would let the clock's
        // step write the hour anew.
        clock->hourclock_24 = c.hour;  // the hour as the last clock step left it
        hud->OnSleepClick();
        // Counted before the wait, because a sleep that runs to its end sends the command a second
        // time.
        EXPECT_EQ(commands.Count("PlayerSleep"), c.sleeps ? 1 : 0);
        // Long enough for the fade to black and back, about two seconds, so the next case does not
        // start inside this one's sleep.
        RunSeconds(2.5);
    }
}

TEST_F(HudTest, ClosingDuringSleepEndsTheSequence) {
    BackGroupManager* clock = Manager<BackGroupManager>();
    // Time zero is midnight, and the frame inside StartGame turns it into an hour at which
    // sleeping is allowed.
    clock->worldTime = 0.0f;
    StartGame(false);
    hud->OnSleepClick();
    // Half a second in, the screen is still darkening, so the game ends before the save and the
    // second command.
    RunSeconds(0.5);
    Service<GameService>()->GameFinished(false);
    EXPECT_FALSE(Shown(hud->sleepMask.Get()));
    // Runs well past the point where the sequence would have ended. A sequence still alive would
    // bring the mask back or send a second PlayerSleep.
    RunSeconds(3);
    EXPECT_FALSE(Shown(hud->sleepMask.Get()));
    EXPECT_EQ(commands.Count("PlayerSleep"), 1);
    EXPECT_FALSE(HasStored(MapService::kMapDataKey)) << "a level is never saved";
}

// --- Guide finger --------------------------------------------------------------------------

// The guide's words say what this player's input does to break the block: a finger or the mouse
// taps it, the keys and a pad move the target frame onto it and press.
TEST_F(HudTest, TheGuideFingerSaysWhatThisPlayersInputDoes) {
    ASSERT_TRUE(LanguageService::Ins()->SetLanguage("en"));
    StartGame(false);
    Manager<MapManager>()->ReSetMap();
    Service<UserDataService>()->SetGuideStep(2);
    // The refresh event makes the finger and its text follow the step just set.
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger);
    struct Case {
        const char* name;
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"keys", "key down f1\nwait 1\nkey up f1\nwait 1\n",
         "Frame the block with Shift + arrows,\nthen press K"},
        {"touch", "touch down 0 960 1000\nwait 1\ntouch up 0 960 1000\nwait 1\n",
         "Tap the block to break it"},
        {"pad", "pad press back\nwait 1\n", "Aim at the block with the right stick,\nthen pull RT"},
        {"mouse", "mouse down 960 1000\nwait 1\nmouse up 960 1000\nwait 1\n",
         "Click the block to break it"},
    };
    // The guide stays open throughout, and each device differs from the one before it, so the
    // words have to change in place on the press itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.script);
        ASSERT_TRUE(Shown(hud->fingerText.Get()));
        EXPECT_EQ(hud->fingerText->text, c.says);
    }
    // A switch of language speaks of the same device.
    ASSERT_TRUE(LanguageService::Ins()->SetLanguage("zh"));
    // No device is touched after the mouse, so the new text must be the mouse's wording in the
    // other language.
    Frames(1);
    EXPECT_EQ(hud->fingerText->text, "单击方块把它敲碎");
}

TEST_F(HudTest, GuideFingerShowsTheJoystickThenTheKeyBlock) {
    ASSERT_FALSE(userData->guideComplete);
    // The view stays put, so the finger's place on screen can be checked against the block's.
    launcher().cameraController2D->RemoveAllCameraTargets();
    StartGame(false);
    Manager<MapManager>()->ReSetMap();
    ASSERT_EQ(userData->guideStep, 1);
    // The finger is placed in canvas units, so it is compared with the canvas rectangle. The
    // touches below use the screen centre, which is in pixels.
    engine::Vector2 joystick = hud->myJoystickBG->rectTransform()->canvasRect().center();
    ExpectNear(FingerPosition(), joystick, "finger on the joystick");
    EXPECT_TRUE(hud->fingerAnim->IsPlaying("SliderFinger"));
    EXPECT_FALSE(Shown(hud->fingerText.Get()));

    // The first grab moves the guide on, and still moves the player.
    engine::Vector2 centre = JoystickScreenCentre();
    Play("touch down 0 " + Point(centre) + "\nwait 1\ntouch move 0 " +
         Point(centre + engine::Vector2{50, 0}) + "\nwait 1\n");
    // The step moves on inside the same touch that grabbed the stick, and the grab must outlive
    // it: the stick is still held and the last move still points right.
    EXPECT_EQ(userData->guideStep, 2);
    EXPECT_TRUE(hud->isTouchDown);
    ExpectNear(commands.moves.back(), {1, 0}, "the grab goes on");
    EXPECT_TRUE(hud->fingerAnim->IsPlaying("ClickFinger"));
    EXPECT_TRUE(Shown(hud->fingerText.Get()));
    engine::Vector2 block = Manager<MapManager>()->GetCurrentMapRandomBlockPosition();
    engine::Vector2 onScreen = launcher().mainCamera->WorldToScreenPoint(block);
    // The camera answers in pixels and the finger's position is in canvas units, hence the
    // division. At a scale of 0.5, pixel 480 is unit 960.
    ExpectNear(FingerPosition(), onScreen / Scale(), "finger over the key block");

    // A later refresh at step 2 lets go of a held joystick, and the player stops.
    commands.Clear();
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger);
    // The finger has not left the screen, so it is the refresh that ends the grab, with a single
    // stop for the player.
    EXPECT_FALSE(hud->isTouchDown);
    EXPECT_EQ(commands.Count("PlayerStop"), 1);

    Service<UserDataService>()->SetGuideStep(3);
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger);
    // Hiding the finger means moving it to a fixed place out of the way, so hidden is checked by
    // position, along with the stopped animation and the hidden text.
    ExpectNear(FingerPosition(), UI_GameProcessing::kFingerHidden, "nothing at step 3");
    EXPECT_FALSE(hud->fingerAnim->isPlaying());
    EXPECT_FALSE(Shown(hud->fingerText.Get()));
}

// Keyboard and pad players never touch the joystick: their first walk moves the finger on to the
// key block all the same, and the walk goes on. A stick resting inside its dead zone is no walk.
TEST_F(HudTest, WalkingOnKeysOrThePadMovesTheGuideOnToTheKeyBlock) {
    // With a target to follow, the camera would move as the player walks and the block's place on
    // screen would shift between the step and the check.
    launcher().cameraController2D->RemoveAllCameraTargets();
    struct Case {
        const char* walk;
        const char* stop;
        bool walks;
    };
    // The last stick position is about 0.22 long, from the square root of 0.04 + 0.01, and lies
    // within the dead zone, so the guide must stay on the joystick.
    const Case cases[] = {
        {"key down d", "key up d", true},
        {"key down left", "key up left", true},
        {"pad stick 1 0", "pad stick 0 0", true},
        {"pad stick -0.2 0.1", "pad stick 0 0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        StartGame(false);
        Manager<MapManager>()->ReSetMap();
        // The round before may have reached step 2. A new game with the guide unfinished begins at
        // step 1 again, and without that the walk would have nothing to advance.
        ASSERT_EQ(userData->guideStep, 1);
        Play(std::string(c.walk) + "\nwait 3\n");
        if (c.walks) {
            EXPECT_EQ(userData->guideStep, 2);
            EXPECT_TRUE(hud->fingerAnim->IsPlaying("ClickFinger"));
            EXPECT_TRUE(Shown(hud->fingerText.Get()));
            engine::Vector2 block = Manager<MapManager>()->GetCurrentMapRandomBlockPosition();
            ExpectNear(FingerPosition(), launcher().mainCamera->WorldToScreenPoint(block) / Scale(),
                       "finger over the key block");
            // Moving the guide on from a walk must not let go of the controls, unlike the later
            // refresh that ends a held joystick grab.
            EXPECT_EQ(commands.Count("PlayerStop"), 0) << "the walk goes on";
            ASSERT_FALSE(commands.names.empty());
            EXPECT_EQ(commands.names.back(), "PlayerMove");
        } else {
            EXPECT_EQ(userData->guideStep, 1);
            EXPECT_TRUE(hud->fingerAnim->IsPlaying("SliderFinger"));
            ExpectNear(FingerPosition(), hud->myJoystickBG->rectTransform()->canvasRect().center(),
                       "finger still on the joystick");
        }
        // The key or stick is let go before the game closes; left held, it would walk in the next
        // case as well.
        Play(std::string(c.stop) + "\nwait 1\n");
        Service<GameService>()->GameNotStarted();
        Frames(1);
    }
    // Past the first step, walking leaves the guide where it is.
    StartGame(false);
    Service<UserDataService>()->SetGuideStep(3);
    // Two frames of walking at step 3 must neither advance the guide nor send it back to the key
    // block.
    Play("key down d\nwait 2\nkey up d\nwait 1\n");
    EXPECT_EQ(userData->guideStep, 3);
}

TEST_F(HudTest, SandBoxHidesTheFingerButTheGuideAdvances) {
    StartGame(true);
    ASSERT_EQ(userData->guideStep, 1);
    ExpectNear(FingerPosition(), UI_GameProcessing::kFingerHidden, "hidden");
    Play("touch down 0 " + Point(JoystickScreenCentre()) + "\nwait 1\n");
    // The step is kept in the user's record and moves on with the grab, although the sandbox shows
    // no finger before or after.
    EXPECT_EQ(userData->guideStep, 2);
    ExpectNear(FingerPosition(), UI_GameProcessing::kFingerHidden, "still hidden");
}

// --- Desktop keys --------------------------------------------------------------------------

TEST_F(HudTest, KeysRaiseTheSameCommands) {
    StartGame(false);
    struct Case {
        const char* keys;
        engine::Vector2 direction;
    };
    // Two keys at right angles give {1, 1}, which is scaled to length 1: each part becomes the
    // square root of 0.5, about 0.707, so walking diagonally is no faster.
    const float d = std::sqrt(0.5f);
    const Case moves[] = {
        {"d", {1, 0}}, {"left", {-1, 0}}, {"w", {0, 1}}, {"d w", {d, d}}, {"a d", {0, 0}},
    };
    for (const Case& c : moves) {
        SCOPED_TRACE(c.keys);
        // "d w" is split into its keys, and all of them go down before the first wait, so no frame
        // sees one without the other.
        std::istringstream names(c.keys);
        std::string down;
        std::string up;
        for (std::string key; names >> key;) {
            down += "key down " + key + "\n";
            up += "key up " + key + "\n";
        }
        commands.Clear();
        Play(down + "wait 2\n");
        // Opposite keys cancel out and count as standing still: no move is sent while they are
        // held and no stop when they are let go. A centred joystick differs, as it sends a zero
        // move.
        bool moving = c.direction != engine::Vector2{};
        EXPECT_EQ(commands.Count("PlayerMove") > 0, moving);
        if (moving) {
            ExpectNear(commands.moves.back(), c.direction, "direction");
        }
        commands.Clear();
        Play(up + "wait 2\n");
        // Both keys of a pair rise together, so the walk ends in one stop rather than one per key.
        EXPECT_EQ(commands.Count("PlayerStop"), moving ? 1 : 0);
        EXPECT_EQ(commands.Count("PlayerMove"), 0);
    }

    commands.Clear();
    Play("key down space\nkey down j\nwait 1\nkey up space\nkey up j\nwait 1\n");
    EXPECT_EQ(commands.Count("PlayerJump"), 1);
    EXPECT_EQ(commands.Count("PlayerAttack"), 1);

    Play("key down 4\nwait 1\nkey up 4\nwait 1\n");
    // The number keys count from one and the slots from zero, so key 4 selects slot 3.
    EXPECT_EQ(Service<UserDataService>()->GetCurrentSelectID(), 3);

    // Keys for buttons that are not offered do nothing.
    commands.Clear();
    // The buttons behind these keys are hidden at this point. The same T works further down, once
    // the event has offered its button.
    Play("key down t\nkey down e\nwait 1\nkey up t\nkey up e\nwait 1\n");
    EXPECT_TRUE(commands.names.empty());
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
                                       true);
    Play("key down t\nwait 1\nkey up t\nwait 1\n");
    EXPECT_EQ(commands.names, std::vector<std::string>{"PlayerIgniteTNT"});

    Play("key down i\nwait 1\nkey up i\nwait 1\n");
    EXPECT_TRUE(Manager<UIManager>()->GetWindows<UI_Packer>()->isOpening);
}

TEST_F(HudTest, KeysAreIgnoredWhileTheHudIsClosed) {
    StartGame(false);
    // Ended as a win here, where other tests end the game with false; the keys must be dead after
    // this ending too.
    Service<GameService>()->GameFinished(true);
    commands.Clear();
    Play("key down d\nkey down space\nwait 2\n");
    // The keys go down after the closing, and the list has to stay empty altogether, without even
    // a stop.
    EXPECT_TRUE(commands.names.empty());
}

TEST_F(HudTest, HungerWarnsFromHalfHealthAndPointsAtTheFoodWhereverItLies) {
    StartGame(false);
    // SetUp turns starving off for the other tests; hunger is the subject here, so it is turned
    // back on.
    Manager<PlayerManager>()->surviveDamage = 1.0f;
    Player* player = Manager<PlayerManager>()->GetPlayer();
    auto* hunger = hud->gameObject()->GetComponent<HudHunger>();
    engine::GameObject* pointer = scene().Find("Main/Canvas/UI_GameProcessing/FoodPointer");
    ASSERT_TRUE(player && hunger && pointer);
    Frames(1);
    EXPECT_FALSE(hunger->warning());
    // Leaves the player one point above half. With a maximum of 20 that is 9 damage and 11 left,
    // and the next hit of 1 brings it to 10, exactly half, which already warns.
    player->OnDamage(player->maxHP / 2.0f - 1.0f, player->gameObject()->position(), 0.0f);
    Frames(1);
    EXPECT_FALSE(hunger->warning()) << "just above half";
    RunSeconds(1.0);  // past the moment of grace after a hit
    player->OnDamage(1.0f, player->gameObject()->position(), 0.0f);
    Frames(1);
    EXPECT_TRUE(hunger->warning()) << "at half";

    constexpr int kMeal = 302;
    struct Case {
        const char* where;
        int slot;  // the meal's slot, or -1 for none
        engine::Component* control;
    };
    // The order goes from no food to food further and further from the hand. Slot 9 lies beyond
    // the bar's seven slots, so the pointer has to show the button that opens the backpack.
    const Case cases[] = {
        {"nowhere", -1, nullptr},
        {"in hand", 0, hud->edibleItemButton.Get()},
        {"on the bar", 3, hud->items[3].Get()},
        {"in the bag only", 9, hud->openPackButton.Get()},
    };
    UserDataService& data = *Service<UserDataService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A bag of the same size with empty slots replaces the last one, so the meal of this case
        // is the one food in it.
        std::vector<ItemData> bag(data.CurrentModeItemData().size());
        if (c.slot >= 0) {
            bag[static_cast<size_t>(c.slot)] = ItemData{kMeal, 1};
        }
        data.SetCurrentModeItemData(bag);
        // Refreshes the bar and selects slot 0, which is what makes a meal in slot 0 count as
        // being in hand.
        hud->UpdateItems(0);
        Frames(1);
        // Health is still low in the first case, but with no food to point at the pointer stays
        // hidden.
        ASSERT_EQ(pointer->activeSelf(), c.control != nullptr);
        if (c.control) {
            engine::Vector2 at = pointer->GetComponent<engine::RectTransform>()->anchoredPosition();
            engine::Vector2 centre = c.control->gameObject()
                                         ->GetComponent<engine::RectTransform>()
                                         ->canvasRect()
                                         .center();
            // Both places are in canvas units, so they can be compared directly at any window
            // size.
            ExpectNear(at, centre, "the pointer's place");
        }
    }
}
