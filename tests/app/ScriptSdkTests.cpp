// The script's sdk command against the game's real SDK bridge: the message reaches the
// "unionSdkCallback" object, which runs the action a window left with SDKManager.
#include "app/AppScriptHost.hpp"
#include "app/GameRegistry.hpp"
#include "engine/script/ScriptInputSource.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "game/platform/SDKManager.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

using ScriptSdkTest = EngineFixture;

TEST_F(ScriptSdkTest, RewardVideoCompleteFromAScriptGrantsThePendingReward) {
    RegisterAllComponents();
    JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(AdsPolicy::Manual));
    auto* sdk = CreateGameObject("SDKManager")->AddComponent<SDKManager>();
    sdk->Init();
    std::vector<long> rewards;
    sdk->ShowRewardedAds([&] { rewards.push_back(Time::frameCount()); });

    Script script;
    std::vector<ScriptError> errors;
    ASSERT_TRUE(ParseScript("wait 3\nsdk onRewardVideoComplete\n", script, errors));
    AppScriptHost host;
    eng->SetInputSource(std::make_unique<ScriptInputSource>(*eng, std::move(script), host));
    Frames(6);
    EXPECT_EQ(rewards, (std::vector<long>{4})) << "sent at frame 3, delivered at the next";
}
