/*
 * Runs one simulated advertisement from Show to its answer. Show starts the countdown, Update
 * lowers it, and either the timer or the close button leads to Finish, which sends the closing
 * messages and destroys the object. A counter shared by the overlays tells the rest of the game
 * whether one is up.
 */
#include "game/platform/SimulatedAd.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "game/ui/LanguageService.hpp"

namespace {
constexpr const char* kCallbackObject = "unionSdkCallback";

void Send(const char* message) {
    engine::Engine::Current().PostMessage(kCallbackObject, message);
}
}  // namespace

void SimulatedAd::Awake() {
    WantUpdate();
    if (closeButton) {
        closeClick_ = closeButton->onClick.Subscribe([this](engine::Unit) { Dismiss(); });
    }
}

void SimulatedAd::OnDestroy() {
    closeClick_.Dispose();
    SetShowing(false);
}

// Counts changes only, so the call from OnDestroy after Finish does not lower the shared count a
// second time.
void SimulatedAd::SetShowing(bool showing) {
    if (showing != showing_) {
        showingCount_ += showing ? 1 : -1;
        showing_ = showing;
    }
}

void SimulatedAd::Show(SimulatedAdKind kind) {
    kind_ = kind;
    SetShowing(true);
    bool video = kind == SimulatedAdKind::RewardVideo;
    remaining_ = video ? rewardVideoSeconds : interstitialSeconds;
    if (titleText) {
        titleText->SetText(Tr(video ? "模拟激励视频" : "模拟插屏广告"));
    }
    if (!video) {
        Send("onInterstitialShow");
    }
    ShowRemaining();
}

void SimulatedAd::Dismiss() {
    if (showing_) {
        Finish(false);
    }
}

void SimulatedAd::Update() {
    if (!showing_) {
        return;
    }
    remaining_ -= engine::Time::unscaledDeltaTime();
    if (remaining_ <= 0.0f) {
        Finish(true);
        return;
    }
    ShowRemaining();
}

// Showing is cleared first, so a further Update or Dismiss cannot answer twice. For a video,
// completion precedes close, as under the Complete policy; an interstitial sends the same message
// either way.
void SimulatedAd::Finish(bool watchedToTheEnd) {
    SetShowing(false);
    closeClick_.Dispose();
    if (kind_ == SimulatedAdKind::RewardVideo) {
        if (watchedToTheEnd) {
            Send("onRewardVideoComplete");
        }
        Send("onRewardVideoClose");
    } else {
        Send("onInterstitialClose");
    }
    engine::Destroy(gameObject());
}

void SimulatedAd::ShowRemaining() {
    if (countdownText) {
        // Rounded up, so 4.2 seconds left shows 5 and 0.3 still shows 1.
        int seconds = static_cast<int>(std::ceil(std::max(remaining_, 0.0f)));
        const char* format = kind_ == SimulatedAdKind::RewardVideo ? "看完可得奖励 · 剩余 {0} 秒"
                                                                   : "广告 · 剩余 {0} 秒";
        countdownText->SetText(TrFormat(format, std::to_string(seconds)));
    }
}

void SimulatedAd::Fields(engine::FieldVisitor& v) {
    v.Field("titleText", titleText);
    v.Field("countdownText", countdownText);
    v.Field("closeButton", closeButton);
    v.Field("rewardVideoSeconds", rewardVideoSeconds);
    v.Field("interstitialSeconds", interstitialSeconds);
}
