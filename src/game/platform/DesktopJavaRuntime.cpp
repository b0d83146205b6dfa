/*
 * Plays the phone's advertisement and analytics SDK on the desktop. NewObject turns a Java class
 * name into a handler, and CallStatic on it records the call before acting on the method name.
 * Advertisement calls are answered by messages to the callback object, either posted straight from
 * Answer or sent later by the overlay; analytics calls become lines in a rotating file. Both
 * handlers share one State with the runtime, so a changed policy or log path also reaches handlers
 * made earlier.
 */
#include "game/platform/DesktopJavaRuntime.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"
#include "game/platform/SimulatedAd.hpp"

namespace {
// SimulatedAd.cpp holds the same name; the two must stay equal, or the overlay's answers and the
// direct ones would go to different objects.
constexpr const char* kCallbackObject = "unionSdkCallback";
constexpr const char* kSimulatedAdTemplate = "templates/platform/SimulatedAd";
}  // namespace

class DesktopJavaRuntime::UnionSdkUtils : public JavaObject {
  public:
    explicit UnionSdkUtils(std::shared_ptr<State> state) : state_(std::move(state)) {}

    void CallStatic(const std::string& methodName, const std::vector<std::string>& args) override {
        state_->Record({"com.velmor.unionsdk.UnionSdkUtils", methodName, args});
        if (methodName == "showRewardVideo") {
            if (!ShowSimulated(SimulatedAdKind::RewardVideo)) {
                // Completion goes first because UnionSdkCallback runs the reward on it; the close
                // and fail messages have empty handlers there.
                Answer({"onRewardVideoComplete", "onRewardVideoClose"}, {"onRewardVideoFail"});
            }
        } else if (methodName == "showInterstitial") {
            if (!ShowSimulated(SimulatedAdKind::Interstitial)) {
                // Show raises SDKManager's on-screen flag, and close lowers it and runs the
                // waiting action, so the order matters. The failure message lowers the flag
                // without running the action.
                Answer({"onInterstitialShow", "onInterstitialClose"}, {"onInterstitialShowFail"});
            }
        } else if (methodName == "showSplash") {
            Answer({"onSplashShow", "onSplashClose"}, {"onSplashClose"});
        }
    }

  private:
    // Under the visible policy: puts the overlay up. One advertisement shows at a time; a request
    // made while one is on screen is answered by that one's messages, which run the newest
    // pending action, as the SDK's slots expect.
    bool ShowSimulated(SimulatedAdKind kind) {
        if (state_->policy != AdsPolicy::Visible || !engine::Engine::HasCurrent()) {
            return false;
        }
        if (state_->showingAd) {
            return true;
        }
        engine::GameObject* original =
            engine::Engine::Current().templates().Get(kSimulatedAdTemplate);
        engine::GameObject* overlay = original ? engine::Instantiate(original) : nullptr;
        SimulatedAd* ad = overlay ? overlay->GetComponent<SimulatedAd>() : nullptr;
        if (ad == nullptr) {
            engine::Log::Error(std::string("Stand-in ad template missing: ") +
                               kSimulatedAdTemplate);
            return false;
        }
        state_->showingAd = ad;
        ad->Show(kind);
        return true;
    }

    void Answer(const std::vector<std::string>& onSuccess, const std::vector<std::string>& onFail) {
        if (!engine::Engine::HasCurrent()) {
            return;
        }
        const std::vector<std::string>* messages = nullptr;
        switch (state_->policy) {
            case AdsPolicy::Complete:
                messages = &onSuccess;
                break;
            case AdsPolicy::Fail:
                messages = &onFail;
                break;
            // Manual leaves the answer to a script, and under Visible the overlay sends its own.
            case AdsPolicy::Manual:
            case AdsPolicy::Visible:
                return;
        }
        for (const std::string& m : *messages) {
            engine::Engine::Current().PostMessage(kCallbackObject, m);
        }
    }

    std::shared_ptr<State> state_;
};

class DesktopJavaRuntime::CommonSdk : public JavaObject {
  public:
    CommonSdk(std::shared_ptr<State> state, DesktopJavaRuntime* owner)
        : state_(std::move(state)), owner_(owner) {}

    void CallStatic(const std::string& methodName, const std::vector<std::string>& args) override {
        state_->Record({"com.velmor.common.CommonSdk", methodName, args});
        // Other methods are only recorded. The size test also guards args[0] and args[1] below.
        if (methodName != "UMEvent" || args.size() < 2) {
            return;
        }
        engine::Json line;
        line["event"] = args[0];
        line["params"] = args[1];
        std::filesystem::path file = owner_->AnalyticsFile();
        std::unique_ptr<engine::RotatingFile>& out = state_->analytics;
        std::string error;
        // The path is asked for at every event, so a new one from SetAnalyticsFile replaces the
        // open file at the next event.
        if (!out || out->file() != file) {
            out = std::make_unique<engine::RotatingFile>(file, kAnalyticsMaxBytes,
                                                         kAnalyticsRotatedFiles, "%v");
            // After a failed open the object stays in place with its path, so later events neither
            // retry the open nor repeat this error; IsOpen below keeps them from writing.
            if (!out->Open(error)) {
                engine::Log::Error("Cannot write the analytics log: " + file.string() + ": " +
                                   error);
            }
        }
        // A file that failed is told once; the events still reach the SDK.
        if (out->IsOpen() && !out->Write(line.dump(), engine::RotatingFile::Level::Info, error)) {
            engine::Log::Error("Cannot write the analytics log: " + file.string() + ": " + error);
        }
    }

  private:
    std::shared_ptr<State> state_;
    DesktopJavaRuntime* owner_;
};

std::unique_ptr<JavaObject> DesktopJavaRuntime::NewObject(const std::string& className) {
    if (className == "com.velmor.unionsdk.UnionSdkUtils") {
        return std::make_unique<UnionSdkUtils>(state_);
    }
    if (className == "com.velmor.common.CommonSdk") {
        return std::make_unique<CommonSdk>(state_, this);
    }
    return nullptr;
}

std::filesystem::path DesktopJavaRuntime::AnalyticsFile() const {
    // A path that was set wins. Without an engine there is no data directory to ask, so the empty
    // path goes back.
    if (!state_->analyticsFile.empty() || !engine::Engine::HasCurrent()) {
        return state_->analyticsFile;
    }
    return engine::Engine::Current().options().dataDir / "analytics.jsonl";
}

// Matches whole lower-case words; for other text, such as "Complete", it returns false and leaves
// out unchanged.
bool DesktopJavaRuntime::ParsePolicy(const std::string& text, AdsPolicy& out) {
    if (text == "complete") {
        out = AdsPolicy::Complete;
    } else if (text == "fail") {
        out = AdsPolicy::Fail;
    } else if (text == "manual") {
        out = AdsPolicy::Manual;
    } else if (text == "visible") {
        out = AdsPolicy::Visible;
    } else {
        return false;
    }
    return true;
}

namespace {
// The slot is made on first use, so Current works with no set-up and starts with the Complete
// policy.
std::unique_ptr<JavaRuntime>& InstalledRuntime() {
    static std::unique_ptr<JavaRuntime> runtime = std::make_unique<DesktopJavaRuntime>();
    return runtime;
}
}  // namespace

JavaRuntime& JavaRuntime::Current() {
    return *InstalledRuntime();
}

// The old runtime is destroyed here, so references taken earlier from Current are no longer valid.
// The new one must not be null, since Current dereferences the slot.
void JavaRuntime::Install(std::unique_ptr<JavaRuntime> runtime) {
    InstalledRuntime() = std::move(runtime);
}
