/*
 * Owns the game's services and drives them one frame at a time. Run paces the frames, natively in
 * a loop and in the browser through a callback, and RunFrame takes each one through messages,
 * input, fixed steps, updates, late updates and drawing. Modules are called in the order they were
 * added, so that order is part of the behaviour. Quit only sets a flag that the loops check
 * between frames; Run then calls ApplicationQuit, which lets components save and flushes the
 * preferences. The free functions at the end forward to the current engine and need one to exist.
 */
#include "engine/Engine.hpp"

#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/camera/CameraModule.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UINavigation.hpp"

namespace engine {
namespace {
// Does not own the engine. It is set as the last step of the constructor, so the modules built
// there cannot reach the engine through Current() and are handed it where they need it.
Engine* gCurrent = nullptr;
}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      screenWidth_(options_.screenWidth),
      screenHeight_(options_.screenHeight) {
    // Passing an error code keeps a folder that cannot be made from throwing, so start-up goes on
    // without it.
    std::error_code ec;
    if (options_.logToFile) {
        const std::filesystem::path& logDir =
            options_.logDir.empty() ? options_.dataDir : options_.logDir;
        std::filesystem::create_directories(logDir, ec);
        Log::SetFile(logDir / "blockfield.log");
    }
    if (!options_.logStartLine.empty()) {
        Log::Info(options_.logStartLine);
    }
    std::filesystem::create_directories(options_.dataDir, ec);
    Random::InitState(options_.seed);
    templates_ = std::make_unique<TemplateLibrary>(options_.assetsDir);
    // The scene takes a pointer to the templates, and the loader takes references to both, so
    // these three are built in this order.
    scene_ = std::make_unique<Scene>(templates_.get());
    assets_ = std::make_unique<AssetLoader>(options_.assetsDir, *templates_, *scene_);
    prefs_ = std::make_unique<PreferenceStore>(options_.dataDir / "prefs.sqlite3");
    // Physics is the first module: its contact callbacks end the fixed step.
    AddModule(std::make_unique<PhysicsWorld>(
        PhysicsSettings::LoadIfPresent(options_.assetsDir / "settings" / "physics.json")));
    // Made before anything else can subscribe, so UI events lead each frame's update.
    AddModule(std::make_unique<EventSystem>(*this));
    // Keys and pads go to the window in front once the pointers have had their say.
    AddModule(std::make_unique<UINavigation>(*this));
    AddModule(std::make_unique<CameraModule>());
    gCurrent = this;
}

Engine::~Engine() {
    // The scene goes first, while every facility its components may touch still exists.
    scene_.reset();
    modules_.clear();
    tweens_.KillAll();
    if (options_.logToFile) {
        Log::SetFile({});
    }
    // Another engine may have become current since, and destroying this one must not clear that.
    if (gCurrent == this) {
        gCurrent = nullptr;
    }
}

Engine& Engine::Current() {
    // Undefined when there is no engine; code that may run without one asks HasCurrent first, as
    // the page callbacks do.
    return *gCurrent;
}
bool Engine::HasCurrent() {
    return gCurrent != nullptr;
}

void Engine::SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void Engine::PostMessage(std::string objectName, std::string message) {
    messages_.emplace_back(std::move(objectName), std::move(message));
}

void Engine::DeliverMessages() {
    // The queue is moved out before delivery, so a message posted by a receiver waits for the next
    // frame and cannot disturb this loop.
    auto messages = std::move(messages_);
    messages_.clear();
    for (const auto& [objectName, message] : messages) {
        GameObject* target = scene_->Find(objectName);
        if (!target || !target->SendMessage(message)) {
            Log::Error("Message has no receiver: " + objectName + "." + message);
        }
    }
}

void Engine::RunFrame(double realDelta) {
    const auto frameStart = std::chrono::steady_clock::now();
    assets_->BeginFrame(frameCount_);
    prefs_->Poll();
    DeliverMessages();

    input_.BeginFrame();
    if (inputSource_) {
        inputSource_->Poll(input_);
    }
    input_.FollowDevice();

    // After a long stall the game sees a step of at most kMaxDeltaTime, which also bounds the
    // fixed steps the loop below has to catch up on.
    unscaledDeltaTime_ = static_cast<float>(std::min<double>(realDelta, kMaxDeltaTime));
    // With a time scale of 0 the updates still run, but fixed steps, timers and tweens stand
    // still, as they are fed this scaled value.
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += deltaTime_;

    accumulator_ += deltaTime_;
    // A tiny tolerance keeps 1/60 s frames from drifting a step late through rounding.
    while (accumulator_ + 1e-9 >= kFixedDeltaTime) {
        // The remainder carries over: time worth 2.5 steps runs two and leaves half a step for the
        // next frame. The tolerance may leave a value just below zero, which the next frame makes
        // up.
        accumulator_ -= kFixedDeltaTime;
        scheduler_.everyFixedUpdate().OnNext(Unit{});
        // Components go before the modules, so what they change counts in the physics step of the
        // same tick.
        scene_->RunFixedUpdates();
        for (auto& m : modules_) {
            m->FixedStep(kFixedDeltaTime);
        }
    }

    assets_->Update();
    scheduler_.everyUpdate().OnNext(Unit{});
    scene_->RunUpdates();
    scheduler_.Advance(deltaTime_);
    tweens_.Step(deltaTime_);

    for (auto& m : modules_) {
        m->LateUpdate();
    }
    // Flushed after the last update code and before drawing, so objects destroyed in this frame
    // are gone from the picture.
    scene_->FlushDestroyed();

    for (auto& m : modules_) {
        m->Render();
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
    if (took > kSlowFrameSeconds) {
        Log::Info("Slow frame: frame " + std::to_string(frameCount_) + " took " +
                  std::to_string(static_cast<int>(took * 1000.0)) + " ms");
    }
    // Counted after drawing, so Render still sees the number of frames finished before this one;
    // ScreenshotAtFrame adds 1 for that reason.
    ++frameCount_;
}

// Neither paces the frames nor calls ApplicationQuit; quit handling is left to the caller.
void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i) {
        RunFrame();
    }
}

#ifdef __EMSCRIPTEN__
// The browser owns the frame loop: one frame per animation frame. Run never returns to its
// caller, whose stack is left as it is, so what the caller made stays alive while the page runs.
int Engine::Run(long maxFrames) {
    struct Loop {
        Engine* engine;
        long framesLeft;
        double lastMilliseconds;
    };
    // Static because the callback keeps using it after Run's own stack is gone.
    static Loop loop;
    loop = {this, maxFrames, emscripten_get_now()};
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto& l = *static_cast<Loop*>(arg);
            Engine& e = *l.engine;
            double now = emscripten_get_now();
            double realDelta = (now - l.lastMilliseconds) / 1000.0;
            l.lastMilliseconds = now;
            e.RunFrame(e.options_.fixedFrameTime > 0.0 ? e.options_.fixedFrameTime : realDelta);
            // A negative limit never reaches 0 and so means no limit. A limit of 2 becomes 1 and
            // then 0, which ends the loop after the second frame.
            if (l.framesLeft > 0) {
                --l.framesLeft;
            }
            if (e.quitRequested_ || l.framesLeft == 0) {
                e.ApplicationQuit();
                emscripten_cancel_main_loop();
            }
        },
        &loop, 0, true);
    return exitCode_;
}
#else
int Engine::Run(long maxFrames) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (long n = 0; !quitRequested_ && (maxFrames < 0 || n < maxFrames); ++n) {
        if (options_.fixedFrameTime > 0.0) {
            RunFrame(options_.fixedFrameTime);
            // A fixed frame time skips the sleep below, so such runs go as fast as the machine
            // allows.
            continue;
        }
        auto frameStart = Clock::now();
        RunFrame(std::chrono::duration<double>(frameStart - last).count());
        // Measured from start to start, so the next delta includes this frame's work and its
        // sleep.
        last = frameStart;
        if (targetFrameRate_ > 0) {
            auto budget = std::chrono::duration<double>(1.0 / targetFrameRate_);
            // The wait counts from the frame's start: at 60 frames a second the budget is about
            // 16.7 ms, and 10 ms of work leaves about 6.7 ms of sleep. A frame that overran does
            // not wait.
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<Clock::duration>(budget));
        }
    }
    ApplicationQuit();
    return exitCode_;
}
#endif

void Engine::Quit(int exitCode) {
    if (!quitRequested_) {
        // The first request decides the exit code: Quit(2) followed by Quit(0) still exits with 2.
        exitCode_ = exitCode;
    }
    quitRequested_ = true;
}

void Engine::ApplicationPause(bool paused) {
    // Components and subscribers hear of the pause before the flush, so what they save in response
    // is included in it.
    scene_->Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
    applicationPause_.OnNext(paused);
    // An app in the background may be ended without a word: what it saved must be on disk.
    if (paused) {
        prefs_->Flush();
    }
}

void Engine::ApplicationQuit() {
    // Quit handlers run once, even if this is called again.
    if (quitDelivered_) {
        return;
    }
    quitDelivered_ = true;
    scene_->Broadcast([](Component& c) { c.OnApplicationQuit(); });
    applicationQuit_.OnNext(Unit{});
    // The process ends next: every save handed to the store's worker is written first.
    prefs_->Flush();
}

Disposable EveryUpdate(std::function<void()> action) {
    return Engine::Current().scheduler().everyUpdate().Subscribe(
        [action = std::move(action)](const Unit&) { action(); });
}

Disposable EveryFixedUpdate(std::function<void()> action) {
    return Engine::Current().scheduler().everyFixedUpdate().Subscribe(
        [action = std::move(action)](const Unit&) { action(); });
}

Disposable Timer(float seconds, std::function<void()> action) {
    return Engine::Current().scheduler().Timer(seconds, std::move(action));
}

Disposable Interval(float seconds, std::function<void()> action) {
    return Engine::Current().scheduler().Interval(seconds, std::move(action));
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    return Engine::Current().scene().Instantiate(original, parent);
}

GameObject* Instantiate(const GameObject* original, GameObject* parent, Vector3 worldPosition) {
    return Engine::Current().scene().Instantiate(original, parent, worldPosition);
}

GameObject* CreateGameObject(std::string name, GameObject* parent) {
    return Engine::Current().scene().CreateGameObject(std::move(name), parent);
}

}  // namespace engine
