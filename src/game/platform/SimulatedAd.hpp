// The advertisement a desktop player sees in a window: a full-screen overlay that stands in for
// the phone SDK's video or interstitial. It counts down on unscaled time (a paused game still
// plays its ads) and answers with the SDK's own messages to "unionSdkCallback": a video watched
// to the end sends "onRewardVideoComplete", one closed early only "onRewardVideoClose"; an
// interstitial sends "onInterstitialShow" when it appears and "onInterstitialClose" when it
// goes, by the button or by its timer. The overlay destroys itself once it has answered.
#pragma once

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

enum class SimulatedAdKind { RewardVideo, Interstitial };

class SimulatedAd : public engine::Component {
  public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::Button> closeButton;
    float rewardVideoSeconds = 5.0f;
    float interstitialSeconds = 3.0f;

    void Show(SimulatedAdKind kind);
    // Ends the advertisement as if the player closed it now.
    void Dismiss();
    SimulatedAdKind kind() const { return kind_; }
    // Whether an overlay is up: the play field behind it stands still meanwhile.
    static bool AnyShowing() { return showingCount_ > 0; }
    float remainingSeconds() const { return remaining_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void Finish(bool watchedToTheEnd);
    void SetShowing(bool showing);
    void ShowRemaining();

    SimulatedAdKind kind_ = SimulatedAdKind::RewardVideo;
    float remaining_ = 0.0f;
    bool showing_ = false;
    engine::Disposable closeClick_;
    static inline int showingCount_ = 0;
};
