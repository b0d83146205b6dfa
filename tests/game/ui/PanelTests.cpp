// The end-of-game and pause panels on the real game: levels are won by clearing their key blocks
// and monsters and lost by dying or falling, sandbox worlds are generated and the player killed
// in them; the panels' buttons are tapped through scripted touches and advertisements answer
// through the desktop stand-in of the SDK.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "app/AppScriptHost.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Finished.hpp"
#include "game/ui/UI_GameLose.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Rebirth.hpp"
#include "game/ui/UI_SandBoxLose.hpp"
#include "game/ui/UI_Settings.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

using engine::Vector3;

namespace {

// Plays levels and sandbox worlds to their end on the running game and checks the panel that
// follows and what its buttons do. StartLevel and StartSandBox put a game in play, WinLevel and
// Kill end it, and Tap presses the controls of the panel that opens. Results are read from the
// windows, the game service, the map and the ordered list of events. Time advances only through
// RunSeconds, Frames and the waits inside scripts, so countdowns and clocks can be checked to the
// second.
class PanelTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
    }
    // Kept apart from SetUp so that a test can stop the game, change an asset and start again. The
    // pointers are fetched anew each time, since the old ones belong to the game that was stopped.
    void Start() {
        StartGame();
        game = Service<GameService>();
        user = Service<UserDataService>();
        map = Manager<MapManager>();
        players = Manager<PlayerManager>();
        ui = Manager<UIManager>();
        player = players->GetPlayer();
        user->userData.guideComplete = true;
        // Each mode's first help has been seen: nothing covers the world.
        user->userData.levelModeGuideComplete = true;
        user->userData.sandBoxGuidComplete = true;
    }

    // A level game as the menu starts it.
    // As the menu starts games, without its analytics: the menu closes, the world is built.
    void StartLevel() {
        // The state changes before the map is built, as the menu does for levels. StartSandBox
        // keeps the opposite order.
        game->GameProcessing(false);
        map->ReSetMap();
        players->ReSetPlayerToStartPoint();
        ui->CloseWindows<UI_Menu>();
        Frames(1);
    }
    // Every key block broken and every monster gone; the win is confirmed a second later.
    void WinLevel() {
        for (engine::GameObject* child : map->mapRoot->children()) {
            auto* block = child->GetComponent<BaseBlock>();
            // Only key blocks that are still active are broken; the rest of the map stays as it
            // is.
            if (block && block->active &&
                block->itemConfig.ItemType == MapManager::kKeyBlockItemType) {
                block->BlockOnDestroy(true);
            }
        }
        // Counts down so that a monster leaving the root when it is recycled does not shift the
        // ones still to be visited.
        for (size_t i = map->monsterRoot->childCount(); i-- > 0;) {
            map->monsterRoot->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
        }
        // The creature's own check comes a moment after it leaves; the win a second after that.
        for (int i = 0; i < 30 && !game->IsFinished(); ++i) {
            RunSeconds(0.1);
        }
        ASSERT_TRUE(game->IsFinished());
    }
    void StartSandBox() {
        // The world is built first and the state changed after it, the order of a sandbox start
        // from the menu.
        map->LoadSandBoxMap(false);
        game->GameProcessing(true);
        ui->CloseWindows<UI_Menu>();
        Frames(1);
    }
    void Kill() {
        // Twice the full health, so a single hit kills whatever health the player has left. The
        // game has to be finished at once, without a frame in between.
        player->OnDamage(player->maxHP * 2.0f, {}, 0.0f);
        ASSERT_TRUE(game->IsFinished());
    }

    void Tap(const std::string& path) {
        // Waits a single frame after the tap, so a test that also needs the advertisement's later
        // events may have to run more frames itself.
        EXPECT_EQ(PlayScript(*eng, host, "tap Main/Canvas/" + path + "\nwait 1\n"), "") << path;
    }
    template <class T>
    bool IsOpen() {
        T* window = ui->GetWindows<T>();
        return window && window->isOpening;
    }
    static std::string TextOf(const engine::Ref<engine::Text>& text) {
        // A missing text object gives a marker instead of a crash, so the comparison fails with a
        // readable message.
        return text ? text->text : "<no text>";
    }
    // True when `names` were sent, in this order, among the events since `from`.
    bool Sent(size_t from, std::initializer_list<std::string> names) {
        std::vector<std::string> events = Events();
        auto at = events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size()));
        // Each search starts just after the previous match, so the names must come in this order
        // but other events may lie between them. With the events A, X, B the list A, B is found
        // and the list B, A is not. A name listed twice needs two events.
        for (const std::string& name : names) {
            at = std::find(at, events.end(), name);
            if (at == events.end()) {
                return false;
            }
            ++at;
        }
        return true;
    }
    size_t Count(const std::string& name) {
        std::vector<std::string> events = Events();
        return static_cast<size_t>(std::count(events.begin(), events.end(), name));
    }
    size_t AdRequests(const std::string& method) {
        return static_cast<size_t>(
            std::count_if(java->calls().begin(), java->calls().end(),
                          [&](const JavaCall& call) { return call.methodName == method; }));
    }
    bool PlayerHomeAndAlive() {
        // Home is exactly the origin, with no tolerance, so the player must have been placed there
        // and not merely have come near it.
        return player->gameObject()->position() == Vector3{} && !player->isDead &&
               player->currentHP == player->maxHP;
    }

    AppScriptHost host;
    GameService* game = nullptr;
    UserDataService* user = nullptr;
    MapManager* map = nullptr;
    PlayerManager* players = nullptr;
    UIManager* ui = nullptr;
    Player* player = nullptr;
};

}  // namespace

TEST_F(PanelTest, EveryPanelStartsClosedAndOffScreen) {
    for (UIBase* window : std::initializer_list<UIBase*>{
             ui->GetWindows<UI_Finished>(), ui->GetWindows<UI_GameLose>(),
             ui->GetWindows<UI_Rebirth>(), ui->GetWindows<UI_SandBoxLose>(),
             ui->GetWindows<UI_GamePause>()}) {
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isOpening);
        // Closed panels are parked far to the right, while an open one stands at 0, so the
        // position shows the state as well as the flag does.
        EXPECT_GT(window->PanelRect()->anchoredPosition().x, 1000.0f);
    }
}

TEST_F(PanelTest, AWonLevelShowsItsTimeAndRewardAndNextLevelStartsTheNextMapAfterTheAd) {
    StartLevel();
    RunSeconds(2.0);
    const int goldBefore = user->GetGold();
    WinLevel();
    auto* won = ui->GetWindows<UI_Finished>();
    ASSERT_TRUE(won->isOpening);
    EXPECT_FALSE(IsOpen<UI_GameLose>());
    EXPECT_EQ(won->PanelRect()->anchoredPosition().x, 0.0f);
    // The 2 seconds played plus the little over one second that the win takes to be confirmed give
    // 3 whole seconds.
    EXPECT_EQ(TextOf(won->timeText), "时间:00:03");
    EXPECT_EQ(TextOf(won->goldCountText), "20") << "level 1 pays 20";
    EXPECT_EQ(user->GetGold(), goldBefore + 20);
    // The reward and the next level are both in place as soon as the level is won, before any
    // button is pressed. That is why the events below enter level 002 but report the win for 001.
    ASSERT_EQ(user->GetLevel(), 2);

    // The reference turns false once its object is destroyed, which is how the test sees that the
    // old map is gone and not just replaced as the current one.
    engine::Ref<engine::GameObject> finishedMap = map->mapRoot.Get();
    // Moved off the start point so that the return to x 0 on the new map can be seen.
    player->ReSetPoition({5.0f, 3.0f, 0.0f});
    const size_t before = Events().size();
    Tap("UI_Finished/Board/ReSetButton");
    EXPECT_FALSE(won->isOpening);
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_FALSE(game->isSandBox);
    EXPECT_FALSE(finishedMap);
    ASSERT_TRUE(map->mapRoot);
    EXPECT_EQ(map->mapRoot->name().rfind("Map_2", 0), 0u) << map->mapRoot->name();
    EXPECT_NEAR(player->gameObject()->position().x, 0.0f, 0.01f);
    EXPECT_EQ(AdRequests("showInterstitial"), 1u);
    // The interstitial answers a frame later, over the new level.
    EXPECT_TRUE(
        Sent(before, {"LevelEnter_002", "level_in_002", "level_win_001", "AD_LevelCompente_001"}));
}

TEST_F(PanelTest, ALevelWithoutARewardRowShowsNoGold) {
    // The table is changed while the game is stopped, so the next start runs with it. Its only row
    // is for level 2, and the level won here is the first, so no reward is found.
    StopGame();
    WriteAsset("tables/LevelRewardConfig.json",
               R"({"configs": [{"Level": 2, "RewardCount": 25}]})");
    Start();
    StartLevel();
    WinLevel();
    EXPECT_EQ(TextOf(ui->GetWindows<UI_Finished>()->goldCountText), "0");
}

TEST_F(PanelTest, ALostLevelRetriesTheSameMap) {
    struct Case {
        const char* how;
        bool falls;
    };
    const Case cases[] = {{"dying", false}, {"falling", true}};
    // Set once for both cases: a retry must leave the level at 3, so the second round plays the
    // same map as the first.
    user->userData.level = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StartLevel();
        if (c.falls) {
            // Two units below the height at which a fall counts as death; the frames after it give
            // the game time to notice.
            player->ReSetPoition({0.0f, map->deadZoneY - 2.0f, 0.0f});
            Frames(2);
        } else {
            Kill();
        }
        ASSERT_TRUE(game->IsFinished());
        ASSERT_TRUE(IsOpen<UI_GameLose>());
        EXPECT_FALSE(IsOpen<UI_Finished>());
        EXPECT_FALSE(IsOpen<UI_Rebirth>());
        EXPECT_EQ(TextOf(ui->GetWindows<UI_GameLose>()->timeText), "时间:00:00");

        engine::Ref<engine::GameObject> lostMap = map->mapRoot.Get();
        const size_t before = Events().size();
        Tap("UI_GameLose/Board/ReSetButton");
        EXPECT_FALSE(IsOpen<UI_GameLose>());
        EXPECT_TRUE(game->IsProcessing());
        EXPECT_EQ(user->GetLevel(), 3);
        EXPECT_FALSE(lostMap);
        ASSERT_TRUE(map->mapRoot);
        EXPECT_EQ(map->mapRoot->name().rfind("Map_3", 0), 0u);
        EXPECT_FALSE(player->isDead);
        EXPECT_FLOAT_EQ(player->currentHP, player->maxHP);
        // Tap waited one frame only; these let the advertisement answer, so that its event can
        // close the list below.
        Frames(2);
        EXPECT_TRUE(
            Sent(before, {"LevelEnter_003", "level_die_003", "level_in_003", "AD_LevelFail_003"}));
    }
}

TEST_F(PanelTest, ASandBoxDeathOffersARebirthThatResumesTheSameWorld) {
    StartSandBox();
    engine::Ref<engine::GameObject> world = map->mapRoot.Get();
    // Away from the origin, so that coming back at x 0 cannot be mistaken for staying where the
    // player died.
    player->ReSetPoition({6.0f, 8.0f, 0.0f});
    Kill();
    auto* rebirth = ui->GetWindows<UI_Rebirth>();
    ASSERT_TRUE(rebirth->isOpening);
    EXPECT_FALSE(IsOpen<UI_GameLose>());
    EXPECT_EQ(TextOf(rebirth->cancelText), "放弃(5)");

    Tap("UI_Rebirth/Board/RebirthButton");
    EXPECT_FALSE(rebirth->isOpening);
    EXPECT_FALSE(rebirth->isRebirthing);
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_TRUE(game->isSandBox);
    EXPECT_TRUE(world) << "the same world goes on";
    // The same object as before, which rules out a new world built in its place.
    EXPECT_EQ(map->mapRoot.Get(), world.Get());
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(player->currentHP, player->maxHP);
    EXPECT_EQ(Count("AD_SandBoxRevive"), 1u);
    // Without a sleep in this world the player comes back where a new world starts it: standing
    // on the ground of the origin's column, free to walk off.
    RunSeconds(1.0);
    const Vector3 reborn = player->gameObject()->position();
    EXPECT_NEAR(reborn.x, 0.0f, 0.5f);
    EXPECT_TRUE(player->onGround);
    // The position lies half a unit above the feet, and block tops are at whole heights. A player
    // at 4.5 has its feet at 4.0, which rounding leaves unchanged.
    EXPECT_NEAR(reborn.y - 0.5f, std::round(reborn.y - 0.5f), 0.05f) << "feet on a block's top";
    WalkRightJumping(2.0);
    EXPECT_GT(player->gameObject()->position().x - reborn.x, 2.0f);
    // With the 3 seconds already run since the rebirth this makes 7, longer than the 6 the
    // countdown needs, so one still running would have opened the game-over panel by now.
    RunSeconds(4.0);
    EXPECT_FALSE(IsOpen<UI_SandBoxLose>()) << "the countdown ended with the panel";
}

TEST_F(PanelTest, TheRebirthCountdownShowsFiveToZeroThenLeadsToTheGameOverPanel) {
    StartSandBox();
    RunSeconds(2.0);
    Kill();
    auto* rebirth = ui->GetWindows<UI_Rebirth>();
    // The text is read before each second passes, so the six values from 5 to 0 each stand for one
    // second. The panel is still open at 0 and closes only when that last second is over, 6
    // seconds after the death.
    for (int shown = 5; shown >= 0; --shown) {
        EXPECT_EQ(TextOf(rebirth->cancelText), "放弃(" + std::to_string(shown) + ")");
        EXPECT_TRUE(rebirth->isOpening);
        RunSeconds(1.0);
    }
    EXPECT_FALSE(rebirth->isOpening);
    auto* over = ui->GetWindows<UI_SandBoxLose>();
    ASSERT_TRUE(over->isOpening);
    // The 2 seconds played before the death; the 6 seconds of countdown are not added.
    EXPECT_EQ(TextOf(over->timeText), "时间:00:02");
    EXPECT_TRUE(game->IsFinished());
}

TEST_F(PanelTest, CancellingStopsTheCountdownAndReopeningStartsItFromFive) {
    StartSandBox();
    Kill();
    auto* rebirth = ui->GetWindows<UI_Rebirth>();
    RunSeconds(2.0);
    Tap("UI_Rebirth/Board/CancelButton");
    EXPECT_FALSE(rebirth->isOpening);
    EXPECT_TRUE(IsOpen<UI_SandBoxLose>());
    const int left = rebirth->cancelCountdown;
    // Longer than a whole countdown, so one that was still running would have changed the number.
    RunSeconds(8.0);
    EXPECT_EQ(rebirth->cancelCountdown, left);

    ui->CloseWindows<UI_SandBoxLose>();
    ui->OpenWindows<UI_Rebirth>();
    EXPECT_EQ(TextOf(rebirth->cancelText), "放弃(5)");
    // A second opening while open replaces the countdown instead of running two.
    ui->OpenWindows<UI_Rebirth>();
    RunSeconds(1.0);
    // After one second a single countdown shows 4. Two running together would have taken off one
    // each and shown 3.
    EXPECT_EQ(TextOf(rebirth->cancelText), "放弃(4)");
}

TEST_F(PanelTest, ASecondRebirthPressWhileTheVideoIsPendingDoesNothing) {
    java->SetPolicy(AdsPolicy::Manual);
    StartSandBox();
    Kill();
    auto* rebirth = ui->GetWindows<UI_Rebirth>();
    Tap("UI_Rebirth/Board/RebirthButton");
    Tap("UI_Rebirth/Board/RebirthButton");
    EXPECT_EQ(AdRequests("showRewardVideo"), 1u);
    // The flag stays set while the video is pending, and the second press adds no request to the
    // first.
    EXPECT_TRUE(rebirth->isRebirthing);
    EXPECT_TRUE(game->IsFinished());

    // Not watched to the end: the countdown goes on to the game-over panel.
    EXPECT_EQ(PlayScript(*eng, host, "sdk onRewardVideoClose\nwait 1\n"), "");
    EXPECT_TRUE(game->IsFinished());
    // Enough for a full countdown from 5, so the panel is due however much of it had already
    // passed.
    RunSeconds(6.0);
    EXPECT_FALSE(rebirth->isOpening);
    EXPECT_TRUE(IsOpen<UI_SandBoxLose>());
}

TEST_F(PanelTest, AVideoFinishedAfterTheCountdownStillRevivesUnlessTheGameIsOver) {
    java->SetPolicy(AdsPolicy::Manual);
    StartSandBox();
    Kill();
    Tap("UI_Rebirth/Board/RebirthButton");
    // Half a second past the end of the countdown, so the game-over panel is open while the video
    // is still unanswered.
    RunSeconds(6.5);
    ASSERT_TRUE(IsOpen<UI_SandBoxLose>());
    EXPECT_EQ(PlayScript(*eng, host, "sdk onRewardVideoComplete\nwait 1\n"), "");
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_FALSE(IsOpen<UI_SandBoxLose>()) << "no game-over panel over a running game";
    EXPECT_FALSE(player->isDead);

    // Back at the menu before the video ends: there is no world to return to.
    Kill();
    Tap("UI_Rebirth/Board/RebirthButton");
    Tap("UI_Rebirth/Board/CancelButton");
    Tap("UI_SandBoxLose/Board/ReSetButton");
    ASSERT_TRUE(game->IsNotStarted());
    EXPECT_EQ(PlayScript(*eng, host, "sdk onRewardVideoComplete\nwait 1\n"), "");
    EXPECT_TRUE(game->IsNotStarted());
    // The one revival is that of the first half. The second video ended at the menu and added
    // neither an event nor a game.
    EXPECT_EQ(Count("AD_SandBoxRevive"), 1u);
}

TEST_F(PanelTest, TheSandBoxGameOverReturnsToTheMenuWithAnEmptyInventory) {
    StartSandBox();
    // Gives the emptying something to remove; afterwards each slot must hold the id -1, which
    // marks it as empty.
    ASSERT_TRUE(user->AddItem(1, 5));
    Kill();
    Tap("UI_Rebirth/Board/CancelButton");
    engine::Ref<engine::GameObject> world = map->mapRoot.Get();
    Tap("UI_SandBoxLose/Board/ReSetButton");
    EXPECT_FALSE(IsOpen<UI_SandBoxLose>());
    EXPECT_TRUE(game->IsNotStarted());
    EXPECT_FALSE(world);
    EXPECT_FALSE(map->mapRoot);
    EXPECT_TRUE(PlayerHomeAndAlive());
    for (const ItemData& slot : user->userData.sandBoxItemDatas) {
        EXPECT_EQ(slot.id, -1);
    }
    EXPECT_FALSE(Service<MapService>()->HasMapData()) << "the death deleted the world";
}

TEST_F(PanelTest, PauseFreezesTheGameAndContinueResumesIt) {
    StartLevel();
    // Put in the air so that there is a movement for the pause to freeze and for the continue
    // button to resume.
    player->ReSetPoition({0.0f, 6.0f, 0.0f});
    RunSeconds(1.0);
    const float clock = game->gameTime;
    const Vector3 falling = player->gameObject()->position();
    ui->OpenWindows<UI_GamePause>();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    RunSeconds(5.0);
    // Compared exactly, as no game time may pass at a time scale of 0 however many frames run.
    EXPECT_EQ(game->gameTime, clock);
    EXPECT_EQ(player->gameObject()->position(), falling);

    const size_t before = Events().size();
    Tap("UI_GamePause/Board/ContinueButton");
    EXPECT_FALSE(IsOpen<UI_GamePause>());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(Sent(before, {"level_coun_001"}));
    RunSeconds(1.0);
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_NE(player->gameObject()->position(), falling);
}

TEST_F(PanelTest, QuittingALevelReturnsToTheMenuWithoutSavingAWorld) {
    StartLevel();
    ui->OpenWindows<UI_GamePause>();
    engine::Ref<engine::GameObject> level = map->mapRoot.Get();
    const size_t before = Events().size();
    Tap("UI_GamePause/Board/QuitButton");
    EXPECT_FALSE(IsOpen<UI_GamePause>());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(game->IsNotStarted());
    EXPECT_FALSE(level);
    EXPECT_TRUE(PlayerHomeAndAlive());
    EXPECT_TRUE(Sent(before, {"level_leave_001"}));
    EXPECT_FALSE(HasStored("MapData"));
}

TEST_F(PanelTest, QuittingASandBoxSavesTheWorldBeforeTheMenuRemovesIt) {
    StartSandBox();
    RunSeconds(1.0);
    // A position away from home, which the save is checked for below. Quitting sends the player
    // back to the origin, so finding 3 in the save shows that it was written before that move.
    player->ReSetPoition({3.0f, 12.0f, 0.0f});
    size_t blocks = 0;
    for (engine::GameObject* child : map->mapRoot->children()) {
        // Only children that carry a block are counted, as the root may hold other objects too.
        blocks += child->GetComponent<BaseBlock>() ? 1 : 0;
    }
    ASSERT_GT(blocks, 0u);
    ui->OpenWindows<UI_GamePause>();
    const size_t before = Events().size();
    Tap("UI_GamePause/Board/QuitButton");
    EXPECT_TRUE(game->IsNotStarted());
    EXPECT_FALSE(map->mapRoot);
    EXPECT_TRUE(PlayerHomeAndAlive());
    EXPECT_EQ(Count("level_leave_001"), 0u);
    EXPECT_FALSE(Sent(before, {"level_coun_001"}));

    const MapData& saved = Service<MapService>()->GetMapData();
    // At least as many and not exactly as many, because the root holds the blocks in play while a
    // sandbox save also covers those that are not.
    EXPECT_GE(saved.BlockCount(), blocks);
    EXPECT_FLOAT_EQ(saved.playerPosition.x, 3.0f);
    EXPECT_TRUE(HasStored("MapData"));
    engine::Json stored = engine::Json::parse(StoredText("MapData"));
    // The stored text is parsed again, so the check covers what was written out and not only the
    // copy in memory.
    EXPECT_EQ(stored["blockIDs"].size(), saved.BlockCount());
}

TEST_F(PanelTest, TheWorldTakesNoTapsWhilePaused) {
    StartLevel();
    RunSeconds(0.5);
    const engine::Vector2 chest = player->gameObject()->position().xy() + engine::Vector2{0, 1};
    BaseBlock* near = nullptr;
    for (engine::GameObject* child : map->mapRoot->children()) {
        auto* block = child->GetComponent<BaseBlock>();
        // Picks an active block within 1.9 units of a point one unit above the player's position.
        // The loop does not stop at the first match, so the last one found is used.
        if (block && block->active && block->itemID != 11 &&
            (child->position().xy() - chest).Length() < 1.9f) {
            near = block;
        }
    }
    ASSERT_NE(near, nullptr);
    const engine::Vector3 at = near->gameObject()->position();
    const std::string tap =
        "tap-world " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nwait 1\n";

    // The same tap is played twice, first under the panel and then without it. The second one
    // breaks the block, which proves that the first was well aimed and was stopped by the panel
    // alone.
    ui->OpenWindows<UI_GamePause>();
    EXPECT_EQ(PlayScript(*eng, host, tap), "");
    EXPECT_TRUE(near->active) << "the pause panel covers the world";
    // The player stands mid-screen, under the board's settings button, which the tap opened.
    EXPECT_TRUE(ui->GetWindows<UI_Settings>()->isOpening);
    ui->CloseWindows<UI_Settings>();
    // Both windows have to be closed before the second tap, since either would still lie over the
    // block.
    ui->CloseWindows<UI_GamePause>();
    EXPECT_EQ(PlayScript(*eng, host, tap), "");
    EXPECT_FALSE(near->active);
}
