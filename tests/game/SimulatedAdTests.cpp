// The advertisement a windowed desktop player sees: played through the real SDK facade, the
// desktop runtime, the overlay's template and taps on its close button.
#include <gtest/gtest.h>

#include "app/AppScriptHost.hpp"
#include "engine/script/ScriptInputSource.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/platform/SimulatedAd.hpp"
#include "support/GameFixture.hpp"

namespace {

// The facade is added by hand to a bare engine rather than through a full game start. Tests then
// only ask it for advertisements and watch the scene for the overlay.
class SimulatedAdTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        CreateEngine();
        java->SetPolicy(AdsPolicy::Visible);
        sdk = scene().CreateGameObject("SDKManager")->AddComponent<SDKManager>();
        sdk->Init();
    }

    // Taps the overlay's close button through the script source and the app's script host.
    void TapClose() {
        // The assertion here ends only this helper when the script does not parse; the calling
        // test goes on.
        engine::Script script;
        std::vector<engine::ScriptError> errors;
        ASSERT_TRUE(engine::ParseScript("tap CloseButton\n", script, errors));
        // The script is moved into the source, so each call needs a fresh one. The frames after it
        // give the tap time to be played and the overlay time to go.
        eng->SetInputSource(
            std::make_unique<engine::ScriptInputSource>(*eng, std::move(script), host));
        Frames(3);
    }
    // The overlay is looked up anew on each call, so no pointer outlives a closed advertisement.
    // Null means that nothing is showing.
    SimulatedAd* Showing() {
        engine::GameObject* overlay = scene().Find("SimulatedAd");
        return overlay ? overlay->GetComponent<SimulatedAd>() : nullptr;
    }
    // Showing() is used without a null check, so call this only while an advertisement is on
    // screen.
    std::string Countdown() { return Showing()->countdownText->text; }

    SDKManager* sdk = nullptr;
    AppScriptHost host;
};

}  // namespace

TEST_F(SimulatedAdTest, AVideoWatchedToTheEndGrantsItsRewardEvenWhileTheGameIsPaused) {
    int granted = 0;
    sdk->ShowRewardedAds([&] { ++granted; });
    ASSERT_NE(Showing(), nullptr);
    EXPECT_EQ(Showing()->titleText->text, "模拟激励视频");
    eng->SetTimeScale(0.0f);  // a pause panel asked for the video
    Frames(1);
    EXPECT_EQ(Countdown(), "看完可得奖励 · 剩余 5 秒");
    // 4.5 of the 5 seconds leave about 0.5, which the label rounds up to 1. The next 0.6 seconds
    // bring the total to 5.1, past the end.
    RunSeconds(4.5);
    EXPECT_EQ(Countdown(), "看完可得奖励 · 剩余 1 秒");
    EXPECT_EQ(granted, 0);
    RunSeconds(0.6);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(Showing(), nullptr);
}

TEST_F(SimulatedAdTest, AVideoClosedEarlyGrantsNothingAndLeavesTheRequestPending) {
    int granted = 0;
    sdk->ShowRewardedAds([&] { ++granted; });
    RunSeconds(1.0);
    TapClose();
    EXPECT_EQ(Showing(), nullptr);
    // One second was watched before the tap, so six more go well past the point where the video
    // would have ended. A grant that was merely delayed would show up here.
    RunSeconds(6.0);
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(static_cast<bool>(sdk->rewardedCallBack));
}

TEST_F(SimulatedAdTest, AnInterstitialLetsTheGameGoOnWhenClosedOrWhenItsTimeIsUp) {
    struct Case {
        const char* name;
        bool tapClose;
        double secondsBefore;
    };
    for (Case c : {Case{"closed by the player", true, 0.5}, Case{"timed out", false, 3.1}}) {
        int goOn = 0;
        sdk->ShowInterstitialAds([&] { ++goOn; });
        ASSERT_NE(Showing(), nullptr) << c.name;
        EXPECT_EQ(Showing()->titleText->text, "模拟插屏广告");
        RunSeconds(c.secondsBefore);
        // The timed-out case gets no tap: 3.1 seconds alone must be enough to end it.
        if (c.tapClose) {
            TapClose();
        }
        Frames(1);
        EXPECT_EQ(goOn, 1) << c.name;
        EXPECT_EQ(Showing(), nullptr) << c.name;
    }
}

TEST_F(SimulatedAdTest, ARequestWhileOneShowsIsAnsweredByTheAdvertisementOnScreen) {
    std::vector<int> granted;
    sdk->ShowRewardedAds([&] { granted.push_back(1); });
    RunSeconds(2.0);
    sdk->ShowRewardedAds([&] { granted.push_back(2); });
    Frames(1);
    int overlays = 0;
    // Find returns a single object and could not reveal a second overlay, so the root objects are
    // counted by name.
    for (engine::GameObject* top : scene().rootObjects()) {
        overlays += top->name() == "SimulatedAd" ? 1 : 0;
    }
    EXPECT_EQ(overlays, 1);
    // Two of the five seconds are gone, so 3 shows that the second request did not restart the
    // countdown. The further 3.1 seconds then make 5.1.
    EXPECT_EQ(Countdown(), "看完可得奖励 · 剩余 3 秒");
    RunSeconds(3.1);
    EXPECT_EQ(granted, std::vector<int>{2}) << "the newest request holds the slot";
    EXPECT_EQ(Showing(), nullptr);
}
