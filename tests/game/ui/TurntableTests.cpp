// The lucky wheel on the real game: one video per spin, the draw when it is watched, the ring
// turned to the drawn slot halfway through, the grant and the reward window at the end, and
// what closing, failing or pressing again during a spin do.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Log.hpp"
#include "game/data/TurntableService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/ui/UI_TurntableItem.hpp"
#include "game/ui/UI_TurntableReward.hpp"

namespace {

using Strings = std::vector<std::string>;

// A tap here asks for the video; the wheel turns only after it has been watched.
constexpr const char* kStart = "UI_Turntable/Panel/StartButton";

// A wheel on which only slot `winner` can be drawn: 40 gold and the TNT recipe, then 5 gold.
std::string OneWinnerWheel(int winner) {
    std::ostringstream t;
    t << R"({"configs": [)";
    // IDs count rows, not slots. With winner 7, slots 0 to 6 take IDs 1 to 7 and slot 7 holds rows
    // 8 and 9, so its first grant is reported as AD_FortuneWheel_8.
    int id = 1;
    for (int slot = 0; slot < 8; ++slot) {
        if (slot == winner) {
            t << R"({"ID": )" << id++ << R"(, "Rewards": ["0,0,40", "2,15,1"], "Weights": 1, )"
              << R"("TurntablePoint": )" << slot << "},";
            t << R"({"ID": )" << id++ << R"(, "Rewards": ["0,0,5"], "Weights": 1, )"
              << R"("TurntablePoint": )" << slot << "}";
        } else {
            // Weight 0 keeps the row out of the draw, yet the slot still has a row to take its
            // picture from.
            t << R"({"ID": )" << id++ << R"(, "Rewards": ["0,0,1"], "Weights": 0, )"
              << R"("TurntablePoint": )" << slot << "}";
        }
        // No comma follows slot 7, since JSON allows none before the closing bracket.
        t << (slot < 7 ? "," : "");
    }
    t << "]}";
    return t.str();
}

// Follows a spin from the tap on the start button to the reward window, with the end of the video
// and the passing of time both in the test's hands. The order is tap, video watched, draw, jump of
// the ring at half of the five seconds, then grant and reward window at the end. Tests run the
// clock to just before or just after those moments.
class TurntableTest : public MenuFixture {
  protected:
    // The table has to be written before the game starts, or the spin would draw from the usual
    // one.
    void StartWithWinner(int winner) {
        WriteAsset("tables/TurntableConfigs.json", OneWinnerWheel(winner));
        StartAndOpen();
    }
    void StartAndOpen() {
        StartGame();
        // Under Manual a video stays unanswered until VideoWatched() speaks for it, which lets a
        // test look at the wait in between. Tests that want another outcome set the policy again
        // after this call.
        java->SetPolicy(AdsPolicy::Manual);
        Tap("UI_Menu/Bottom/TurntableButton");
        wheel = Window<UI_Turntable>();
        reward = Window<UI_TurntableReward>();
        ASSERT_TRUE(wheel->isOpening);
        users = Service<UserDataService>();
    }
    // Plays the part of the advertisement SDK: posts its callback message, then runs a frame so
    // that it is delivered before the next check.
    void VideoWatched() {
        eng->PostMessage("unionSdkCallback", "onRewardVideoComplete");
        Frames(1);
    }
    // The ring carrying the slots, which changes its angle in one jump; Turned() reads the part
    // that spins over time.
    float Ring() { return wheel->turntableRoot->localRotation(); }
    float Turned() { return wheel->turntableTr->localRotation(); }
    int Grants() {
        int n = 0;
        for (const std::string& e : Events()) {
            // rfind with position 0 can match at the very start alone, so this counts the events
            // that begin with the prefix.
            n += e.rfind("AD_FortuneWheel_", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    // A member, so it is already listening when the test body starts the game.
    engine::LogCapture log;
    UI_Turntable* wheel = nullptr;
    UI_TurntableReward* reward = nullptr;
    UserDataService* users = nullptr;
};

}  // namespace

TEST_F(TurntableTest, ASpinCostsOneVideoAndDrawsOnlyWhenItIsWatched) {
    StartWithWinner(7);
    Tap(kStart);
    Tap(kStart);
    EXPECT_EQ(Requests("showRewardVideo"), 1) << "a spin asked for is not asked again";
    EXPECT_TRUE(wheel->isRuning);
    EXPECT_EQ(Service<TurntableService>()->turntableResult, -1) << "nothing drawn yet";

    VideoWatched();
    // isRuning covers the wait for the video, not the turning. It is false again while the wheel
    // spins, which is why a press during a spin can ask for a new one.
    EXPECT_FALSE(wheel->isRuning);
    EXPECT_EQ(Service<TurntableService>()->turntableResult, 7);
    EXPECT_EQ(wheel->rewardResult, (Strings{"0,0,40", "2,15,1"}));
    // The message says that the wheel was started and that 7 was drawn.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "开始转盘并抽取了结果: 7"));
}

// A spin lasts five seconds. The checks stand at 2.4, just before its middle, at 2.6, just after
// it, and at 5.1, past its end.
TEST_F(TurntableTest, TheRingJumpsToTheDrawnSlotHalfwayAndTheWheelStopsAWholeTurnOn) {
    StartWithWinner(7);
    Tap(kStart);
    VideoWatched();
    RunSeconds(2.4);
    EXPECT_EQ(Ring(), 0.0f) << "not before half of the spin";
    EXPECT_GT(Turned(), 0.0f);
    RunSeconds(0.2);
    // Eight slots lie 45 degrees apart, so slot 7 gives 7 * 45 = 315.
    EXPECT_EQ(Ring(), 315.0f);
    EXPECT_FALSE(reward->isOpening);
    EXPECT_EQ(users->GetGold(), 0) << "granted only at the end";

    RunSeconds(2.5);
    EXPECT_FLOAT_EQ(Turned(), 3240.0f) << "3600 less one turn: the start's orientation";
    EXPECT_EQ(wheel->curClampAngle, wheel->angleVector.z);
    ASSERT_TRUE(reward->isOpening);
    EXPECT_EQ(reward->showRewards, (Strings{"0,0,40", "2,15,1"}));
    EXPECT_EQ(users->GetGold(), 40);
    EXPECT_EQ(wheel->goldText->text, "40");
    EXPECT_EQ(Events().back(), "AD_FortuneWheel_8");
    EXPECT_EQ(Grants(), 1);
    // The slot moved on to its next row, and the wheel shows it.
    EXPECT_EQ(users->GetTurntableStep(7), 1);
    // Step 1 is the slot's second row, the one with 5 gold. The picture changes without the wheel
    // being opened again.
    EXPECT_EQ(wheel->turntableItems[7]->icon->sprite, "Turntable_Gold_1");

    // The next spin keeps the ring where the last one left it until its own halfway step.
    Tap("UI_TurntableReward/Panel/ContinueButton");
    EXPECT_FALSE(reward->isOpening);
    Tap(kStart);
    VideoWatched();
    RunSeconds(1.0);
    EXPECT_EQ(Ring(), 315.0f);
}

TEST_F(TurntableTest, TheRewardWindowShowsOneCellPerRewardAndHowMuchGoldWasWon) {
    StartWithWinner(3);
    Tap(kStart);
    VideoWatched();
    RunSeconds(5.1);
    ASSERT_TRUE(reward->isOpening);
    ASSERT_EQ(reward->turntableItems.size(), 3u);
    UI_TurntableItem* gold = reward->turntableItems[0].Get();
    UI_TurntableItem* recipe = reward->turntableItems[1].Get();
    EXPECT_TRUE(gold->gameObject()->activeSelf());
    EXPECT_EQ(gold->countText->text, "x40");
    EXPECT_EQ(gold->icon->sprite, "Block_401");
    EXPECT_TRUE(recipe->gameObject()->activeSelf());
    EXPECT_EQ(recipe->countText->text, "") << "a single one shows no count";
    EXPECT_EQ(recipe->icon->sprite, "Block_25") << "the TNT recipe shows what it makes";
    // The window has three cells, so two rewards leave the last one switched off.
    EXPECT_FALSE(reward->turntableItems[2]->gameObject()->activeSelf());
    // Slot 3 at 45 degrees a slot.
    EXPECT_EQ(Ring(), 135.0f);

    // A single coin still says how much it is; a single recipe needs no count.
    reward->showRewards = {"0,0,1", "2,15,1"};
    reward->UpdateRewardItems();
    EXPECT_EQ(gold->countText->text, "x1");
    EXPECT_EQ(recipe->countText->text, "");
}

TEST_F(TurntableTest, TheWheelShowsPicturesWithoutCounts) {
    StartAndOpen();
    ASSERT_EQ(wheel->turntableItems.size(), 8u);
    for (const auto& slot : wheel->turntableItems) {
        EXPECT_EQ(slot->countText->text, "");
        EXPECT_FALSE(slot->icon->sprite.empty());
    }
    EXPECT_EQ(wheel->turntableItems[0]->icon->sprite, "Turntable_Gold_0");

    struct Case {
        int count;
        bool showCount;
        const char* text;
    };
    // A cell leaves out a count of 1 even when asked to show it, and shows no count at all when
    // not asked. The single coin in the reward window, with its "x1", is an exception to this.
    const Case cases[] = {{1, true, ""}, {2, true, "x2"}, {12, true, "x12"}, {5, false, ""}};
    UI_TurntableItem* cell = wheel->turntableItems[0].Get();
    for (const Case& c : cases) {
        cell->OnUpdateItem("UI_Gold", c.count, c.showCount);
        EXPECT_EQ(cell->countText->text, c.text) << c.count;
    }
}

TEST_F(TurntableTest, ClosingDuringASpinGrantsNothingAndShowsNoReward) {
    StartWithWinner(7);
    Tap(kStart);
    VideoWatched();
    // Two seconds lie before the jump at 2.5, so closing has both the jump and the grant to
    // cancel. The six seconds run afterwards pass both moments.
    RunSeconds(2.0);
    Tap("UI_Turntable/Panel/BackButton");
    EXPECT_FALSE(wheel->isOpening);
    EXPECT_FALSE(wheel->isRuning);
    RunSeconds(6.0);
    EXPECT_FALSE(reward->isOpening);
    EXPECT_EQ(users->GetGold(), 0);
    EXPECT_EQ(Grants(), 0);
    EXPECT_EQ(Ring(), 0.0f) << "the halfway step was cancelled too";
}

TEST_F(TurntableTest, PressingAgainDuringASpinStartsANewOneAndOnlyItIsGranted) {
    StartWithWinner(7);
    Tap(kStart);
    VideoWatched();
    RunSeconds(1.0);
    Tap(kStart);
    EXPECT_EQ(Requests("showRewardVideo"), 2);
    VideoWatched();
    // The first spin is now 1.0 + 4.2 = 5.2 seconds old, the new one 4.2. Another second brings
    // the new one past its end.
    RunSeconds(4.2);  // the first spin would have ended by now
    EXPECT_FALSE(reward->isOpening);
    EXPECT_EQ(Grants(), 0);
    RunSeconds(1.0);
    EXPECT_TRUE(reward->isOpening);
    EXPECT_EQ(Grants(), 1);
    // The dropped spin did not move the slot on to its second row, so the new one pays the first
    // row's 40. Two grants would have made 45.
    EXPECT_EQ(users->GetGold(), 40);
}

// A failed video leaves isRuning set, so the second tap asks for nothing. Opening the wheel again
// clears it.
TEST_F(TurntableTest, AVideoNotWatchedBlocksTheButtonUntilTheWheelOpensAgain) {
    StartWithWinner(7);
    java->SetPolicy(AdsPolicy::Fail);
    Tap(kStart);
    Tap(kStart);
    EXPECT_EQ(Requests("showRewardVideo"), 1);
    EXPECT_TRUE(wheel->isRuning);
    EXPECT_EQ(Service<TurntableService>()->turntableResult, -1);

    Tap("UI_Turntable/Panel/BackButton");
    Tap("UI_Menu/Bottom/TurntableButton");
    EXPECT_FALSE(wheel->isRuning);
    // Complete answers the video by itself during the tap's wait, so the draw is done without
    // VideoWatched().
    java->SetPolicy(AdsPolicy::Complete);
    Tap(kStart);
    EXPECT_EQ(Requests("showRewardVideo"), 2);
    EXPECT_EQ(Service<TurntableService>()->turntableResult, 7);
}

// The one row has weight 0, so no row can be drawn and the result is -1, the same value as before
// a draw.
TEST_F(TurntableTest, AWheelWithNothingToWinDoesNotTurnAfterTheVideo) {
    WriteAsset(
        "tables/TurntableConfigs.json",
        R"({"configs": [{"ID": 1, "Rewards": ["0,0,5"], "Weights": 0, "TurntablePoint": 0}]})");
    StartAndOpen();
    EXPECT_FALSE(wheel->turntableItems[1]->icon->enabled())
        << "a slot without rows shows no picture";
    EXPECT_TRUE(wheel->turntableItems[0]->icon->enabled());
    Tap(kStart);
    VideoWatched();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "开始转盘并抽取了结果: -1"));
    // Longer than a whole spin, so a jump of the ring or a reward at the end would have shown by
    // now.
    RunSeconds(6.0);
    EXPECT_EQ(Turned(), 0.0f);
    EXPECT_EQ(Ring(), 0.0f);
    EXPECT_FALSE(reward->isOpening) << "no empty reward window";
    EXPECT_FALSE(wheel->isRuning) << "the button answers again";
}
