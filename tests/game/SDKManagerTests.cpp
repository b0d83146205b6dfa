/*
 * Tests ad requests and analytics events from the manager through the desktop Java runtime. An ad
 * request stores its action and calls a Java method; the answer arrives as a message to a callback
 * object and is handled when a frame runs, which is when the action is called. The ads policy
 * makes the runtime complete the ad, fail it or leave the answer to the test, which then posts the
 * message itself. Analytics events take the same road to Java and end as lines in files under the
 * data directory, which the tests read back.
 */
#include "game/platform/SDKManager.hpp"

#include <fstream>

#include "engine/core/Log.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;

namespace {

class SDKManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        CreateEngine();
        sdk = scene().CreateGameObject("SDKManager")->AddComponent<SDKManager>();
        // Init is called by hand once the component exists; it makes the callback object and the
        // Java objects the tests rely on.
        sdk->Init();
    }
    // Reads the file anew on every call and covers only the current one, not the numbered files
    // that rotation leaves behind.
    std::vector<std::string> AnalyticsLines() {
        std::ifstream in(dataDir / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    SDKManager* sdk = nullptr;
};

}  // namespace

TEST_F(SDKManagerTest, InitMakesTheCallbackReceiverAndBothJavaObjects) {
    EXPECT_EQ(SDKManager::Ins(), sdk);
    // Messages are addressed by object name, so under another name the ad answers would not
    // arrive.
    engine::GameObject* receiver = scene().Find("unionSdkCallback");
    ASSERT_NE(receiver, nullptr);
    EXPECT_NE(sdk->velmorSDK->unionSdkUtils, nullptr);
    EXPECT_NE(sdk->velmorSDK->commonSdk, nullptr);
}

TEST_F(SDKManagerTest, OnlyTheLatestRewardedRequestRunsOnCompletion) {
    // With this policy the runtime sends no answer, so the test decides when the completion comes.
    java->SetPolicy(AdsPolicy::Manual);
    std::vector<int> granted;
    EXPECT_TRUE(sdk->ShowRewardedAds([&] { granted.push_back(1); }));
    // There is one slot for the rewarded action, so this request replaces the first action,
    // although both requests still reach Java.
    EXPECT_TRUE(sdk->ShowRewardedAds([&] { granted.push_back(2); }));
    eng->PostMessage("unionSdkCallback", "onRewardVideoComplete");
    eng->RunFrame();
    EXPECT_EQ(granted, std::vector<int>{2});
    // The slot is empty now: a second completion grants nothing.
    eng->PostMessage("unionSdkCallback", "onRewardVideoComplete");
    eng->RunFrame();
    EXPECT_EQ(granted, std::vector<int>{2});
    ASSERT_EQ(java->calls().size(), 2u);
    EXPECT_EQ(java->calls()[0].methodName, "showRewardVideo");
    EXPECT_EQ(java->calls()[0].className, "com.velmor.unionsdk.UnionSdkUtils");
}

TEST_F(SDKManagerTest, CompletePolicyAnswersOnTheNextFrame) {
    bool closed = false;
    sdk->ShowInterstitialAds([&] { closed = true; });
    // The answer must not arrive inside the request itself; it waits for a frame.
    EXPECT_FALSE(closed);
    eng->RunFrame();
    EXPECT_TRUE(closed);
}

TEST_F(SDKManagerTest, AFailedAdLeavesItsActionPendingUntilReplaced) {
    java->SetPolicy(AdsPolicy::Fail);
    std::vector<std::string> ran;
    sdk->ShowRewardedAds([&] { ran.push_back("first"); });
    sdk->ShowInterstitialAds([&] { ran.push_back("interstitial"); });
    eng->RunFrames(3);
    EXPECT_TRUE(ran.empty());
    // A failure neither runs nor clears the stored action.
    EXPECT_TRUE(static_cast<bool>(sdk->rewardedCallBack));

    java->SetPolicy(AdsPolicy::Complete);
    sdk->ShowRewardedAds([&] { ran.push_back("second"); });
    eng->RunFrame();
    // The second request overwrote the pending action, so "first" is lost and does not run late.
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST_F(SDKManagerTest, AnActionThatAsksAgainKeepsItsNewAction) {
    java->SetPolicy(AdsPolicy::Manual);
    std::vector<std::string> ran;
    sdk->ShowRewardedAds([&] {
        ran.push_back("first");
        // This stores a new action while the old one is still running. The slot has to be emptied
        // before the action is called; emptying it afterwards would wipe out the new action.
        sdk->ShowRewardedAds([&] { ran.push_back("second"); });
    });
    sdk->ShowInterstitialAds([&] {
        ran.push_back("closed");
        sdk->ShowInterstitialAds([&] { ran.push_back("closed again"); });
    });
    eng->PostMessage("unionSdkCallback", "onRewardVideoComplete");
    eng->PostMessage("unionSdkCallback", "onInterstitialClose");
    eng->RunFrame();
    // One completion runs one action: the new ones wait for messages of their own.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "closed"}));
    EXPECT_TRUE(static_cast<bool>(sdk->rewardedCallBack));
    EXPECT_TRUE(static_cast<bool>(sdk->interstitialCallBack));
    eng->PostMessage("unionSdkCallback", "onRewardVideoComplete");
    eng->PostMessage("unionSdkCallback", "onInterstitialClose");
    eng->RunFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "closed", "second", "closed again"}));
}

TEST_F(SDKManagerTest, AnalyticsEventsReachTheSdkWithTheirParameterText) {
    LogCapture log;
    // The flag governs only the log line; page001 is still sent and appears among the analytics
    // lines below.
    sdk->logGAEvent = false;
    sdk->GAEvent("page001");
    EXPECT_FALSE(log.Contains("GA埋点"));
    sdk->logGAEvent = true;
    sdk->GAEvent("level_in_" + SDKManager::GetGAIntString(7));
    sdk->GAEvent("page002", 1.5f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GA埋点: level_in_007"));
    EXPECT_TRUE(log.Contains("GA埋点: page002 参数: 1.5"));

    // The params member is JSON text held inside a JSON string, hence the escaped quotes. The
    // value 1.5 shows up in the log line only, and the parameter text is the same for all three
    // events.
    EXPECT_EQ(AnalyticsLines(),
              (std::vector<std::string>{
                  R"({"event":"page001","params":"{\"type\":\"\",\"quantity\":1}"})",
                  R"({"event":"level_in_007","params":"{\"type\":\"\",\"quantity\":1}"})",
                  R"({"event":"page002","params":"{\"type\":\"\",\"quantity\":1}"})"}));
    ASSERT_FALSE(java->calls().empty());
    EXPECT_EQ(java->calls().back().className, "com.velmor.common.CommonSdk");
    EXPECT_EQ(java->calls().back().methodName, "UMEvent");
}

TEST_F(SDKManagerTest, TheAnalyticsLogIsRotatedAsTheLogIsAndStaysBounded) {
    // Far more than the files may hold: the oldest events go, the newest stay.
    const std::string padding(200, 'x');
    // The padding alone adds up to four full files, and each line also carries its name and JSON
    // text, so the oldest lines have to be dropped.
    size_t events = 4 * DesktopJavaRuntime::kAnalyticsMaxBytes / padding.size();
    for (size_t i = 0; i < events; ++i) {
        sdk->GAEvent("page" + std::to_string(i) + padding);
    }
    uintmax_t total = 0;
    for (const char* name :
         {"analytics.jsonl", "analytics.1.jsonl", "analytics.2.jsonl", "analytics.3.jsonl"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(dataDir / name));
        EXPECT_LE(std::filesystem::file_size(dataDir / name),
                  DesktopJavaRuntime::kAnalyticsMaxBytes);
        total += std::filesystem::file_size(dataDir / name);
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir / "analytics.4.jsonl"));
    // Four files of at most one limit each hold more than three limits together, so files are
    // rotated when nearly full, not early.
    EXPECT_GT(total, 3 * DesktopJavaRuntime::kAnalyticsMaxBytes);
    std::vector<std::string> lines = AnalyticsLines();
    ASSERT_FALSE(lines.empty());
    // The x is the first character of the padding and closes the number, so that page12 cannot
    // match page123.
    EXPECT_NE(lines.back().find("page" + std::to_string(events - 1) + "x"), std::string::npos);
}

TEST(GAIntStringTest, WritesAtLeastThreeDigits) {
    struct Case {
        int value;
        const char* text;
    };
    // Zeros are put in front by the size of the value: two below 10, one below 100. A negative
    // value counts as below 10 and keeps its sign, so -1 becomes "00-1".
    for (Case c : {Case{0, "000"}, Case{7, "007"}, Case{9, "009"}, Case{10, "010"}, Case{42, "042"},
                   Case{99, "099"}, Case{100, "100"}, Case{123, "123"}, Case{-1, "00-1"}}) {
        EXPECT_EQ(SDKManager::GetGAIntString(c.value), c.text) << c.value;
    }
}

TEST(DesktopJavaRuntimeTest, TheCallRecordKeepsTheLatestCalls) {
    DesktopJavaRuntime runtime(AdsPolicy::Manual);
    std::unique_ptr<JavaObject> sdk = runtime.NewObject("com.velmor.common.CommonSdk");
    // Five calls more than the limit push out the records 0 to 4, so the oldest one kept is "5".
    for (size_t i = 0; i < DesktopJavaRuntime::kCallLimit + 5; ++i) {
        sdk->CallStatic("setDebug", {std::to_string(i)});
    }
    ASSERT_EQ(runtime.calls().size(), DesktopJavaRuntime::kCallLimit);
    EXPECT_EQ(runtime.calls().front().args[0], "5");
    EXPECT_EQ(runtime.calls().back().args[0], std::to_string(DesktopJavaRuntime::kCallLimit + 4));
}
