// The main menu on the real game: level and sandbox starts with their order of steps and
// events, the confirmation before a saved world is replaced, the load button that follows the
// saved world, the gold shown, and the windows opened over the menu.
#include <gtest/gtest.h>

#include <functional>

#include "game/core/GameService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/ui/UI_Confirm.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"

namespace {

using Strings = std::vector<std::string>;

class MainMenuTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        StartGame();
        menu = Window<UI_Menu>();
        ASSERT_NE(menu, nullptr);
        game = Service<GameService>();
    }
    // The blocks of the world: a sandbox world's store holds them all, in play or not.
    size_t MapBlocks() {
        MapManager* map = Manager<MapManager>();
        if (const ChunkStreamer* streamer = map->GetChunkStreamer()) {
            return streamer->store().BlockCount();
        }
        // Without a streamer the count is that of the root's direct children, and a missing root
        // counts as 0, the value the level test expects before its map is built.
        engine::GameObject* root = map->mapRoot.Get();
        return root ? root->childCount() : 0;
    }
    // What the world held each time the game state changed, with the state.
    void WatchStateChanges() {
        // The handler runs as part of the state change, so the block count is taken at that moment
        // and not after the tap. This is what lets a test tell a world built before the game
        // starts from one built after.
        watch = game->SubOnGameStateChange().Subscribe(
            [this](const eGameState& state) { changes.emplace_back(state, MapBlocks()); });
    }
    // Plays a new sandbox world from the menu, saves it as sleeping would, and goes back to
    // the menu: the store then holds a saved world.
    void PlayAndSaveAWorld() {
        Tap("UI_Menu/Center/SandBoxButton");
        ASSERT_TRUE(game->IsProcessing());
        Manager<MapManager>()->SaveCurrentMap();
        // Must follow the save: the menu tests for a saved world as it opens, and this call opens
        // it. Saving afterwards would leave the load button disabled.
        game->GameNotStarted();
        Frames(1);
        ASSERT_TRUE(Service<MapService>()->HasMapData());
    }
    bool LoadInteractable() { return menu->loadSandBoxButton->interactable; }

    void TearDown() override {
        // Dropped before the base fixture takes the game down, because the handler writes to this
        // test object and asks the map manager for its blocks.
        watch.Dispose();
        MenuFixture::TearDown();
    }

    UI_Menu* menu = nullptr;
    GameService* game = nullptr;
    engine::Disposable watch;
    // One entry for each state change, in order: the new state, then the blocks the world held at
    // that moment.
    std::vector<std::pair<eGameState, size_t>> changes;
};

}  // namespace

TEST_F(MainMenuTest, StartsOpenShowingTheGoldAndFollowsItsChanges) {
    EXPECT_TRUE(menu->isOpening);
    EXPECT_EQ(menu->PanelRect()->anchoredPosition(), (engine::Vector2{0.0f, 0.0f}));
    EXPECT_EQ(menu->goldText->text, "0");
    EXPECT_FALSE(LoadInteractable()) << "nothing saved yet";
    Service<UserDataService>()->AddOnSubGold(120);
    EXPECT_EQ(menu->goldText->text, "120");
}

TEST_F(MainMenuTest, StartingALevelChangesTheStateFirstThenBuildsTheMapAndCloses) {
    WatchStateChanges();
    size_t mark = Events().size();
    Tap("UI_Menu/Center/StartButton");

    // The count of 0 at the change and the count above 0 after the tap belong together. The first
    // alone would also hold if no map were ever built, the second alone if the map came before the
    // state.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, eGameState::Processing);
    EXPECT_EQ(changes[0].second, 0u) << "the map is built after the game starts";
    EXPECT_GT(MapBlocks(), 0u);
    EXPECT_FALSE(game->isSandBox);
    EXPECT_FALSE(menu->isOpening);
    Strings events = EventsSince(mark);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "LevelEnter_001");
    EXPECT_EQ(Requests("showInterstitial"), 0) << "levels start without an advertisement";
}

TEST_F(MainMenuTest, ReturningToTheMenuStateOpensTheMenuAgainWithTheGold) {
    Tap("UI_Menu/Center/StartButton");
    ASSERT_FALSE(menu->isOpening);
    Service<UserDataService>()->AddOnSubGold(30);
    EXPECT_EQ(menu->goldText->text, "0") << "a closed menu does not follow the gold";
    // No frame is run between this call and the checks, so the menu has to reopen and refresh its
    // gold within the state change itself.
    game->GameNotStarted();
    EXPECT_TRUE(menu->isOpening);
    EXPECT_EQ(menu->goldText->text, "30");
}

TEST_F(MainMenuTest, ANewSandboxWithoutASavedWorldAsksNothingAndBuildsTheWorldBeforeStarting) {
    auto* userData = Service<UserDataService>();
    // Set to the opposite of what the reset leaves, so the change shows: the states go from false
    // to true and the counts from 2 and 1 to 0.
    userData->userData.giftStates = {false, false};
    userData->userData.giftWatchADSCounts = {2, 1};
    WatchStateChanges();
    // Holds the advertisement open until the test closes it, which splits the start into a part
    // before the close and a part after it.
    java->SetPolicy(AdsPolicy::Manual);
    size_t mark = Events().size();
    Tap("UI_Menu/Center/SandBoxButton");

    EXPECT_FALSE(Window<UI_Confirm>()->isOpening);
    EXPECT_EQ(Requests("showInterstitial"), 1);
    EXPECT_EQ(EventsSince(mark), (Strings{"AD_EnterSandBox"}));
    EXPECT_TRUE(menu->isOpening) << "nothing starts before the advertisement closes";
    EXPECT_TRUE(game->IsNotStarted());

    eng->PostMessage("unionSdkCallback", "onInterstitialClose");
    Frames(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, eGameState::Processing);
    // The reverse of a level start: here the blocks are already counted when the state changes.
    EXPECT_GT(changes[0].second, 0u) << "the world stands before the game starts";
    EXPECT_TRUE(game->isSandBox);
    EXPECT_FALSE(menu->isOpening);
    Strings events = EventsSince(mark);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], "EnterSandBox");
    EXPECT_EQ(userData->userData.giftStates, (std::vector<bool>{true, true}));
    EXPECT_EQ(userData->userData.giftWatchADSCounts, (std::vector<int>{0, 0}));
    EXPECT_NE(StoredText(UserDataService::kUserDataKey).find("\"giftStates\":[true,true]"),
              std::string::npos)
        << "the reset is saved";
}

TEST_F(MainMenuTest, AWorldSavedDuringPlayEnablesLoadingOnlyAtTheNextOpening) {
    Tap("UI_Menu/Center/SandBoxButton");
    ASSERT_TRUE(game->IsProcessing());
    Manager<MapManager>()->SaveCurrentMap();
    EXPECT_FALSE(LoadInteractable()) << "tested when the menu opens, not before";
    game->GameNotStarted();
    EXPECT_TRUE(LoadInteractable());
}

TEST_F(MainMenuTest, WithASavedWorldBackOnTheQuestionStartsNothingAndSendsNothing) {
    PlayAndSaveAWorld();
    size_t mark = Events().size();
    // Making the saved world went through the same button and asked for an advertisement already,
    // so the later check compares with this count and not with 0.
    int asked = Requests("showInterstitial");
    Tap("UI_Menu/Center/SandBoxButton");
    auto* confirm = Window<UI_Confirm>();
    ASSERT_TRUE(confirm->isOpening);
    EXPECT_TRUE(static_cast<bool>(confirm->continueCallBack));
    EXPECT_TRUE(EventsSince(mark).empty()) << "the question itself asks for nothing";

    Tap("UI_Confirm/Panel/BackButton");
    EXPECT_FALSE(confirm->isOpening);
    EXPECT_FALSE(static_cast<bool>(confirm->continueCallBack)) << "the action is dropped";
    EXPECT_TRUE(EventsSince(mark).empty());
    EXPECT_EQ(Requests("showInterstitial"), asked);
    EXPECT_TRUE(game->IsNotStarted());
    EXPECT_TRUE(menu->isOpening);
}

TEST_F(MainMenuTest, WithASavedWorldContinueAsksForTheAdvertisementAndTheMenuWaitsForIt) {
    PlayAndSaveAWorld();
    java->SetPolicy(AdsPolicy::Manual);
    Tap("UI_Menu/Center/SandBoxButton");
    // Taken after the question has opened, so what follows comes from the continue button alone.
    size_t mark = Events().size();
    Tap("UI_Confirm/Panel/ContinueButton");
    EXPECT_FALSE(Window<UI_Confirm>()->isOpening);
    EXPECT_FALSE(static_cast<bool>(Window<UI_Confirm>()->continueCallBack));
    EXPECT_EQ(EventsSince(mark), (Strings{"AD_EnterSandBox"}));
    EXPECT_TRUE(menu->isOpening);
    EXPECT_TRUE(game->IsNotStarted()) << "an advertisement never closed starts nothing";

    eng->PostMessage("unionSdkCallback", "onInterstitialClose");
    Frames(1);
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_TRUE(game->isSandBox);
    EXPECT_FALSE(menu->isOpening);
    // The mark lies before the advertisement's event, which holds index 0, so the start itself is
    // at index 1.
    EXPECT_EQ(EventsSince(mark)[1], "EnterSandBox");
}

TEST_F(MainMenuTest, LoadingTheSavedWorldRebuildsItBehindAnAdvertisement) {
    PlayAndSaveAWorld();
    // Read from the save before loading, as the number of blocks the rebuilt world has to reach by
    // the time the state changes.
    size_t savedBlocks = Service<MapService>()->GetMapData().blockIDs.size();
    ASSERT_GT(savedBlocks, 0u);
    WatchStateChanges();
    java->SetPolicy(AdsPolicy::Manual);
    size_t mark = Events().size();
    Tap("UI_Menu/Center/LoadSandBoxButton");
    EXPECT_EQ(EventsSince(mark), (Strings{"AD_LoadSandBox", "page011"}));
    EXPECT_TRUE(game->IsNotStarted());

    eng->PostMessage("unionSdkCallback", "onInterstitialClose");
    Frames(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].second, savedBlocks) << "rebuilt before the game starts";
    EXPECT_TRUE(game->isSandBox);
    EXPECT_FALSE(menu->isOpening);
    // The press sent two events, at 0 and 1, so the first one after the advertisement closes is at
    // 2.
    EXPECT_EQ(EventsSince(mark)[2], "LoadSandBox");
}

TEST_F(MainMenuTest, TheLoadButtonDoesNothingWithoutASavedWorld) {
    size_t mark = Events().size();
    Tap("UI_Menu/Center/LoadSandBoxButton");
    EXPECT_TRUE(EventsSince(mark).empty());
    EXPECT_EQ(Requests("showInterstitial"), 0);
    EXPECT_TRUE(game->IsNotStarted());
}

TEST_F(MainMenuTest, EachPressOfLoadSendsItsTwoEventsInOrder) {
    PlayAndSaveAWorld();
    // Keeps the first advertisement pending so that the menu is still open for the second press.
    // With an automatic answer the first press would already have started the game.
    java->SetPolicy(AdsPolicy::Manual);
    size_t mark = Events().size();
    Tap("UI_Menu/Center/LoadSandBoxButton");
    Tap("UI_Menu/Center/LoadSandBoxButton");
    EXPECT_EQ(EventsSince(mark),
              (Strings{"AD_LoadSandBox", "page011", "AD_LoadSandBox", "page011"}));
}

TEST_F(MainMenuTest, TheSmallButtonsOpenTheirWindowsOverTheMenuAndReportThePage) {
    UIManager* windows = Manager<UIManager>();
    struct Case {
        const char* button;
        const char* event;
        std::function<bool()> opened;
        std::function<void()> close;
    };
    // Each case opens its window from the bare menu. The skin and turntable windows are asked for
    // their open flag, while the help menu is looked for in the scene after a few more frames.
    const Case cases[] = {
        {"UI_Menu/Bottom/SkinMenuButton", "page014",
         [&] { return Window<UI_SkinMenu>()->isOpening; },
         [&] { windows->CloseWindows<UI_SkinMenu>(); }},
        {"UI_Menu/Bottom/TurntableButton", "page012",
         [&] { return Window<UI_Turntable>()->isOpening; },
         [&] { windows->CloseWindows<UI_Turntable>(); }},
        {"UI_Menu/Bottom/HelpButton", "page013",
         [&] {
             Frames(5);
             return scene().Find("Main/Canvas/UI_HelpMenu") != nullptr;
         },
         [&] { windows->CloseHelpMenu(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        size_t mark = Events().size();
        Tap(c.button);
        EXPECT_EQ(EventsSince(mark), (Strings{c.event}));
        EXPECT_TRUE(c.opened());
        EXPECT_TRUE(menu->isOpening) << "the menu stays open behind";
        // Closed before the next case, so that the next tap starts from the menu alone again.
        c.close();
    }
}

TEST_F(MainMenuTest, GoldChangedWhileAWindowCoversTheMenuShowsInTheMenuAtOnce) {
    Tap("UI_Menu/Bottom/SkinMenuButton");
    Service<UserDataService>()->AddOnSubGold(45);
    EXPECT_EQ(menu->goldText->text, "45");
    // One change reaches both open windows without a reopening, unlike the closed menu, which
    // keeps its old text until it opens.
    EXPECT_EQ(Window<UI_SkinMenu>()->goldText->text, "45");
}

TEST_F(MainMenuTest, TheQuestionOffersAWiderWorldWhichIsLoadedAsWideAsItWasSaved) {
    PlayAndSaveAWorld();
    auto* map = Manager<MapManager>();
    const int usual = map->horizonWidth;
    Tap("UI_Menu/Center/SandBoxButton");
    auto* confirm = Window<UI_Confirm>();
    ASSERT_TRUE(confirm->isOpening);
    EXPECT_EQ(confirm->widthText->text, "世界宽度: 100") << "the usual width first";
    Tap("UI_Confirm/Panel/WidthButton");
    EXPECT_EQ(confirm->widthText->text, "世界宽度: 1000");

    Tap("UI_Confirm/Panel/ContinueButton");
    ASSERT_TRUE(game->IsProcessing());
    // A shown width of 1000 puts the last column on the right at 499, half the width less one
    // because the columns count from 0. The limit and the right wall stand at 490, nine columns
    // short of that edge, and the left wall mirrors it at -490.
    EXPECT_EQ(map->horizonWidth, 490);
    EXPECT_EQ(map->rightWall->position().x, 490.0f);
    const BlockStore& world = map->GetChunkStreamer()->store();
    // Both sides of the edge are tested in the same row: 499 has to be filled and 500 empty.
    ASSERT_TRUE(world.Get(499, -39)) << "the last column";
    EXPECT_FALSE(world.Get(500, -39));
    // Replaces the usual world saved at the start of the test with the wide one, so the load below
    // can only get 490 from this save.
    map->SaveCurrentMap();
    game->GameNotStarted();
    Frames(1);

    Tap("UI_Menu/Center/LoadSandBoxButton");
    ASSERT_TRUE(game->IsProcessing());
    EXPECT_EQ(map->horizonWidth, 490) << "a saved world keeps its width";
    EXPECT_EQ(map->leftWall->position().x, -490.0f);
    // Leaves without saving again. The wide world is still stored, so the sandbox button has to
    // ask its question once more.
    game->GameNotStarted();
    Frames(1);

    // Continuing without touching the width makes a world of the usual size again.
    Tap("UI_Menu/Center/SandBoxButton");
    EXPECT_EQ(Window<UI_Confirm>()->widthText->text, "世界宽度: 100");
    Tap("UI_Confirm/Panel/ContinueButton");
    ASSERT_TRUE(game->IsProcessing());
    EXPECT_EQ(map->horizonWidth, usual);
    // Column 100 lies inside the wide world's range but outside the usual one, so an empty cell
    // here shows that the earlier choice was not carried over.
    EXPECT_FALSE(map->GetChunkStreamer()->store().Get(100, -39));
}
