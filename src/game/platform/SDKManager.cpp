#include "game/platform/SDKManager.hpp"

#include <sstream>
#include <utility>

#include "engine/core/Log.hpp"
#include "engine/scene/Fields.hpp"
#include "game/platform/SimulatedAd.hpp"

SDKManager* SDKManager::ins = nullptr;

void SDKManager::Fields(engine::FieldVisitor& v) {
    v.Field("logGAEvent", logGAEvent);
}

void SDKManager::OnDestroy() {
    if (ins == this) {
        ins = nullptr;
    }
}

void SDKManager::Init() {
    ins = this;
    velmorSDK = std::make_unique<VelmorSDK>();
    velmorSDK->Init();
    // The game has a single scene that is never reloaded, so surviving scene loads is given.
}

bool SDKManager::ShowInterstitialAds(CallBack<> callBack) {
    interstitialCallBack = std::move(callBack);
    velmorSDK->ShowInterstitial();
    return true;
}

bool SDKManager::ShowRewardedAds(CallBack<> callBack) {
    rewardedCallBack = std::move(callBack);
    velmorSDK->ShowRewardVideo();
    return true;
}

// The slot is emptied before the action runs, so an action that asks for another advertisement
// of the same kind keeps the action it leaves for that one.
void SDKManager::InterstitialCallBack() {
    if (interstitialCallBack) {
        CallBack<> action = std::exchange(interstitialCallBack, nullptr);
        action();
    }
}

void SDKManager::RewardedCallBack() {
    if (rewardedCallBack) {
        CallBack<> action = std::exchange(rewardedCallBack, nullptr);
        action();
    }
}

bool SDKManager::IsAdOnScreen() const {
    return interstitialOnScreen || SimulatedAd::AnyShowing();
}

void SDKManager::GAEvent(const std::string& eventName) {
    if (logGAEvent) {
        engine::Log::Error("GA埋点: " + eventName);
    }
    velmorSDK->CallUMEvent(eventName);
}

void SDKManager::GAEvent(const std::string& eventName, float value) {
    if (logGAEvent) {
        std::ostringstream text;
        text << value;
        engine::Log::Error("GA埋点: " + eventName + " 参数: " + text.str());
    }
    velmorSDK->CallUMEvent(eventName);
}

std::string SDKManager::GetGAIntString(int value) {
    if (value < 10) {
        return "00" + std::to_string(value);
    }
    if (value < 100) {
        return "0" + std::to_string(value);
    }
    return std::to_string(value);
}
