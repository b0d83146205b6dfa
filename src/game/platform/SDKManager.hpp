// The one facade for advertisements and analytics. A window asks for a rewarded video or an
// interstitial and leaves an action; the action runs only when the SDK reports the video
// watched to its end or the interstitial closed. One pending action per kind: a new request
// replaces the one still waiting.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.hpp"
#include "game/core/CallBack.hpp"
#include "game/platform/VelmorSDK.hpp"

class SDKManager : public engine::Component {
  public:
    static SDKManager* Ins() { return ins; }

    bool logGAEvent = false;
    CallBack<> interstitialCallBack;
    CallBack<> rewardedCallBack;
    std::unique_ptr<VelmorSDK> velmorSDK;
    // Between the SDK's "onInterstitialShow" and its close or failure: the advertisement
    // lies over the game.
    bool interstitialOnScreen = false;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    void Init();
    bool ShowInterstitialAds(CallBack<> callBack);
    bool ShowRewardedAds(CallBack<> callBack);
    void InterstitialCallBack();
    void RewardedCallBack();
    void GAEvent(const std::string& eventName);
    void GAEvent(const std::string& eventName, float value);
    static std::string GetGAIntString(int value);
    // Whether an advertisement covers the game: the SDK's interstitial, or the desktop's
    // stand-in overlay of either kind.
    bool IsAdOnScreen() const;

  private:
    static SDKManager* ins;
};

// Reports an analytics event when the game has an SDK manager (a bare test world has none).
inline void SendGAEvent(const std::string& eventName) {
    if (SDKManager* sdk = SDKManager::Ins()) {
        sdk->GAEvent(eventName);
    }
}
