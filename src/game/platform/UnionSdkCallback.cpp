/*
 * Ties the SDK's message names to methods and hands the outcomes that matter to the current
 * SDKManager. The constructor registers the handlers, so they are in place as soon as the
 * component exists. Without a manager the messages have no effect.
 */
#include "game/platform/UnionSdkCallback.hpp"

#include "game/platform/SDKManager.hpp"

UnionSdkCallback::UnionSdkCallback() {
    AddMessageHandler("onRewardVideoComplete", [this] { onRewardVideoComplete(); });
    AddMessageHandler("onRewardVideoClose", [this] { onRewardVideoClose(); });
    AddMessageHandler("onRewardVideoFail", [this] { onRewardVideoFail(); });
    AddMessageHandler("onInterstitialShow", [this] { onInterstitialShow(); });
    AddMessageHandler("onInterstitialClose", [this] { onInterstitialClose(); });
    AddMessageHandler("onInterstitialShowFail", [this] { onInterstitialShowFail(); });
    AddMessageHandler("onFeedRenderSuccess", [this] { onFeedRenderSuccess(); });
    AddMessageHandler("onFeedRenderFail", [this] { onFeedRenderFail(); });
    AddMessageHandler("onSplashShow", [this] { onSplashShow(); });
    AddMessageHandler("onSplashClose", [this] { onSplashClose(); });
}

void UnionSdkCallback::onRewardVideoComplete() {
    if (SDKManager* sdk = SDKManager::Ins()) {
        sdk->RewardedCallBack();
    }
}

void UnionSdkCallback::onInterstitialShow() {
    if (SDKManager* sdk = SDKManager::Ins()) {
        sdk->interstitialOnScreen = true;
    }
}

void UnionSdkCallback::onInterstitialClose() {
    if (SDKManager* sdk = SDKManager::Ins()) {
        // Cleared before the action runs, so the action already finds the interstitial gone.
        sdk->interstitialOnScreen = false;
        sdk->InterstitialCallBack();
    }
}

void UnionSdkCallback::onInterstitialShowFail() {
    if (SDKManager* sdk = SDKManager::Ins()) {
        // The waiting action is not run; it stays in its slot until a new request replaces it or a
        // later close runs it.
        sdk->interstitialOnScreen = false;
    }
}
