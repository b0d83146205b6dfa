// Stands in for the maker's SDK on the desktop. Every static call is recorded; each analytics
// call ("UMEvent") is appended as one JSON line to <data-dir>/analytics.jsonl (rotated as the
// log is, at kAnalyticsMaxBytes, keeping kAnalyticsRotatedFiles older ones); advertisements
// answer with the SDK's messages to "unionSdkCallback" according to the chosen policy (the
// record keeps the latest kCallLimit calls, so a long session does not grow it for ever):
//   Complete - the success message arrives on the next frame (the default when headless),
//   Fail     - only the failure (or close) message arrives,
//   Manual   - nothing arrives until a script sends a message,
//   Visible  - a simulated advertisement fills the window and answers as the player lets it
//              play or closes it (the default in a window; see SimulatedAd).
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/RotatingFile.hpp"
#include "game/platform/JavaBridge.hpp"

class SimulatedAd;

enum class AdsPolicy { Complete, Fail, Manual, Visible };

struct JavaCall {
    std::string className;
    std::string methodName;
    std::vector<std::string> args;
};

class DesktopJavaRuntime : public JavaRuntime {
  public:
    static constexpr size_t kCallLimit = 4096;
    static constexpr size_t kAnalyticsMaxBytes = 1024 * 1024;
    static constexpr size_t kAnalyticsRotatedFiles = 3;

    explicit DesktopJavaRuntime(AdsPolicy policy = AdsPolicy::Complete)
        : state_(std::make_shared<State>()) {
        state_->policy = policy;
    }

    std::unique_ptr<JavaObject> NewObject(const std::string& className) override;

    AdsPolicy policy() const { return state_->policy; }
    void SetPolicy(AdsPolicy policy) { state_->policy = policy; }
    // The latest calls, oldest first.
    const std::deque<JavaCall>& calls() const { return state_->calls; }
    // The analytics log; empty: the running engine's data directory.
    void SetAnalyticsFile(std::filesystem::path file) { state_->analyticsFile = std::move(file); }
    std::filesystem::path AnalyticsFile() const;

    static bool ParsePolicy(const std::string& text, AdsPolicy& out);

  private:
    struct State {
        AdsPolicy policy = AdsPolicy::Complete;
        std::deque<JavaCall> calls;
        std::filesystem::path analyticsFile;
        // Open on the file the last event went to.
        std::unique_ptr<engine::RotatingFile> analytics;
        engine::Ref<SimulatedAd> showingAd;

        void Record(JavaCall call) {
            calls.push_back(std::move(call));
            if (calls.size() > kCallLimit) {
                calls.pop_front();
            }
        }
    };
    class UnionSdkUtils;
    class CommonSdk;
    std::shared_ptr<State> state_;
};
