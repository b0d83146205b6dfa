/*
 * Turns ad and analytics requests into static calls, chosen by method name, on two Java objects
 * that Init creates. Ad requests go through CallUnionSdkStatic and events through
 * CallCommonSdkStatic. Both helpers drop a call silently while their object is null, so a request
 * made before Init has no effect, and no caller learns whether the Java side acted.
 */
#include "game/platform/VelmorSDK.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"
#include "game/platform/UnionSdkCallback.hpp"

void VelmorSDK::Init() {
    // The receiver gets its component before either Java object is constructed, so it is already
    // in place when they start.
    engine::GameObject* receiver = engine::CreateGameObject("unionSdkCallback");
    receiver->AddComponent<UnionSdkCallback>();
    unionSdkUtils = JavaRuntime::Current().NewObject("com.velmor.unionsdk.UnionSdkUtils");
    commonSdk = JavaRuntime::Current().NewObject("com.velmor.common.CommonSdk");
    engine::Log::Error("VelmorSDK 初始化 创建回调接收对象");
}

void VelmorSDK::CallUnionSdkStatic(const std::string& methodName,
                                   const std::vector<std::string>& args) {
    if (unionSdkUtils) {
        unionSdkUtils->CallStatic(methodName, args);
    }
}

void VelmorSDK::CallCommonSdkStatic(const std::string& methodName,
                                    const std::vector<std::string>& args) {
    if (commonSdk) {
        commonSdk->CallStatic(methodName, args);
    }
}

void VelmorSDK::ShowSplash() {
    CallUnionSdkStatic("showSplash", {});
}
void VelmorSDK::ShowBanner(const std::string& unionPosId) {
    CallUnionSdkStatic("showBanner", {unionPosId});
}
void VelmorSDK::RemoveBannder(const std::string& unionPosId) {
    CallUnionSdkStatic("removeBanner", {unionPosId});
}
void VelmorSDK::ShowInterstitial() {
    CallUnionSdkStatic("showInterstitial", {});
}
void VelmorSDK::ShowRewardVideo() {
    CallUnionSdkStatic("showRewardVideo", {});
}

void VelmorSDK::CallUMEvent(const std::string& eventName) {
    // The Java method takes two strings, the event's name first and its JSON parameters second.
    CallCommonSdkStatic("UMEvent", {eventName, EventParameters()});
}

std::string VelmorSDK::EventParameters() {
    engine::Json params;
    params["type"] = "";
    // Written as a JSON number, so the text holds 1 without quotes.
    params["quantity"] = 1;
    return params.dump();
}
