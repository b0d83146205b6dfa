// Receives the SDK's messages (sent by name to the object "unionSdkCallback") and forwards the
// two that matter: a rewarded video watched to its end, an interstitial closed; it also
// tells when an interstitial lies over the game.
#pragma once

#include "engine/scene/Component.hpp"

class UnionSdkCallback : public engine::Component {
  public:
    UnionSdkCallback();

    void onRewardVideoComplete();
    void onRewardVideoClose() {}
    void onRewardVideoFail() {}
    void onInterstitialShow();
    void onInterstitialClose();
    void onInterstitialShowFail();
    void onFeedRenderSuccess() {}
    void onFeedRenderFail() {}
    void onSplashShow() {}
    void onSplashClose() {}
};
