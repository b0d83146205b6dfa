// The thin bridge to the maker's two Java classes: each operation is one static call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/platform/JavaBridge.hpp"

class VelmorSDK {
  public:
    std::unique_ptr<JavaObject> unionSdkUtils;
    std::unique_ptr<JavaObject> commonSdk;

    void Init();
    void ShowSplash();
    void ShowBanner(const std::string& unionPosId);
    void RemoveBannder(const std::string& unionPosId);
    void ShowInterstitial();
    void ShowRewardVideo();
    void CallUMEvent(const std::string& eventName);
    void CallUnionSdkStatic(const std::string& methodName, const std::vector<std::string>& args);
    void CallCommonSdkStatic(const std::string& methodName, const std::vector<std::string>& args);

    // The parameter text sent with every analytics event.
    static std::string EventParameters();
};
