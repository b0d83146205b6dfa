// The engine of one run: the scene, the asset loader, the preference store, the scheduler and
// tweens, the input snapshot and the modules (physics, camera, rendering) that plug into the
// frame. One frame runs, in order:
//   messages posted between frames -> input -> fixed steps of 0.02 s (per-step stream,
//   FixedUpdate hooks, modules' FixedStep) -> asset completions, per-frame stream, Update
//   hooks, timers and intervals, tweens -> modules' LateUpdate, freeing of destroyed objects ->
//   modules' Render.
// Engine::Current() is the running engine; tests make one per test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetLoader.hpp"
#include "engine/assets/TemplateLibrary.hpp"
#include "engine/input/Input.hpp"
#include "engine/rx/Scheduler.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "engine/tween/Tween.hpp"

namespace engine {

struct EngineOptions {
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;
    // Folder of blockfield.log; empty keeps the log in dataDir.
    std::filesystem::path logDir;
    // Logged before anything else, to mark where this run begins in a log that keeps earlier
    // runs; empty logs nothing.
    std::string logStartLine;
    bool headless = true;
    // Seconds per frame; 0 measures real time (windowed play).
    double fixedFrameTime = 1.0 / 60.0;
    uint64_t seed = 1;
    int screenWidth = 1280;
    int screenHeight = 720;
    bool logToFile = true;
    // The language the texts are written in: the installed font that stands in for a missing
    // one must have its glyphs (English ones are in nearly every font).
    std::string textLanguage = "zh-cn";
};

// A part of the engine that runs at fixed places of the frame.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual void FixedStep(float) {}
    virtual void LateUpdate() {}
    virtual void Render() {}
};

class Engine {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
    // A frame that takes longer than this is logged ("Slow frame"): a stall a player feels.
    static constexpr double kSlowFrameSeconds = 0.25;

    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    const EngineOptions& options() const { return options_; }
    Scene& scene() { return *scene_; }
    TemplateLibrary& templates() { return *templates_; }
    AssetLoader& assets() { return *assets_; }
    PreferenceStore& prefs() { return *prefs_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }
    InputState& input() { return input_; }

    void SetInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }
    InputSource* inputSource() const { return inputSource_.get(); }

    template <class T>
    T* AddModule(std::unique_ptr<T> module) {
        T* raw = module.get();
        modules_.push_back(std::move(module));
        return raw;
    }
    template <class T>
    T* GetModule() const {
        for (const auto& m : modules_) {
            if (auto* t = dynamic_cast<T*>(m.get())) {
                return t;
            }
        }
        return nullptr;
    }

    // One frame of `realDelta` seconds (the fixed frame time when it is set).
    void RunFrame(double realDelta);
    void RunFrame() { RunFrame(options_.fixedFrameTime); }
    void RunFrames(int count);
    // Frames until Quit (or `maxFrames` when not negative); paces to the target frame rate
    // when playing in real time. Returns the exit code given to Quit.
    int Run(long maxFrames = -1);
    void Quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    // The application went to the background (true) or came back (false).
    void ApplicationPause(bool paused);
    // The application is quitting; runs once.
    void ApplicationQuit();
    Subject<bool>& applicationPause() { return applicationPause_; }
    Subject<Unit>& applicationQuit() { return applicationQuit_; }

    // Delivered at the start of the next frame: the handler `message` of the components of the
    // object named `objectName`.
    void PostMessage(std::string objectName, std::string message);

    // Time.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    double time() const { return time_; }
    long frameCount() const { return frameCount_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);

  private:
    void DeliverMessages();

    EngineOptions options_;
    std::unique_ptr<TemplateLibrary> templates_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<AssetLoader> assets_;
    std::unique_ptr<PreferenceStore> prefs_;
    Scheduler scheduler_;
    TweenManager tweens_;
    InputState input_;
    std::unique_ptr<InputSource> inputSource_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<std::pair<std::string, std::string>> messages_;
    Subject<bool> applicationPause_;
    Subject<Unit> applicationQuit_;
    bool quitRequested_ = false;
    bool quitDelivered_ = false;
    int exitCode_ = 0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    double accumulator_ = 0.0;
    double time_ = 0.0;
    long frameCount_ = 0;
    int targetFrameRate_ = 60;
    int screenWidth_;
    int screenHeight_;
};

// Shorthands on the running engine, in the vocabulary game code uses.
class Time {
  public:
    static float deltaTime() { return Engine::Current().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
    static float fixedDeltaTime() { return Engine::kFixedDeltaTime; }
    static float timeScale() { return Engine::Current().timeScale(); }
    static void SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
    static double time() { return Engine::Current().time(); }
    static long frameCount() { return Engine::Current().frameCount(); }
};

class Screen {
  public:
    static int width() { return Engine::Current().screenWidth(); }
    static int height() { return Engine::Current().screenHeight(); }
};

Disposable EveryUpdate(std::function<void()> action);
Disposable EveryFixedUpdate(std::function<void()> action);
Disposable Timer(float seconds, std::function<void()> action);
Disposable Interval(float seconds, std::function<void()> action);
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject* original, GameObject* parent, Vector3 worldPosition);
GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);

}  // namespace engine
