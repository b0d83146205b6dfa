// A headless game through the real launcher on a temporary data directory: the engine, the
// game's components, the desktop SDK stand-in and the main scene, run until every service has
// started. A test may prepare the preference store or a copy of the assets before starting,
// arrange asset failures between CreateEngine and LoadScene, and stop and start again on the
// same data directory (a process restart).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/scene/Layers.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "support/EngineFixture.hpp"

// Presses the queued keys for one frame, then releases them.
class ScriptedKeys : public engine::InputSource {
  public:
    void Press(engine::KeyCode key) { queued_.insert(key); }
    void Poll(engine::InputState& state) override {
        for (engine::KeyCode key : held_) {
            state.ReleaseKey(key);
        }
        held_ = std::move(queued_);
        queued_.clear();
        for (engine::KeyCode key : held_) {
            state.PressKey(key);
        }
    }

  private:
    std::set<engine::KeyCode> queued_;
    std::set<engine::KeyCode> held_;
};

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // A fresh store takes its language from the system's locale; the games under test speak
        // the default one, whatever the machine running them is set to.
        setenv("LANG", "zh_CN.UTF-8", 1);
        setenv("LANGUAGE", "zh_CN", 1);
        dataDir = MakeTempDir("game");
        assetsDir = BLOCKFIELD_SOURCE_ASSETS;
    }

    void TearDown() override {
        StopGame();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        if (!assetCopy.empty()) {
            std::filesystem::remove_all(assetCopy, ec);
        }
    }

    // --- Assets the test may change ---
    void UseAssetCopy() {
        if (!assetCopy.empty()) {
            return;
        }
        assetCopy = MakeTempDir("assets");
        std::filesystem::copy(assetsDir, assetCopy, std::filesystem::copy_options::recursive);
        assetsDir = assetCopy;
    }
    void WriteAsset(const std::string& relPath, const std::string& text) {
        UseAssetCopy();
        std::filesystem::path file = assetsDir / relPath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void SetCatalogEntry(const std::string& key, const std::string& path) {
        UseAssetCopy();
        std::ifstream in(assetsDir / "catalog.json");
        engine::Json catalog = engine::Json::parse(in);
        catalog[key] = path;
        std::ofstream(assetsDir / "catalog.json") << catalog.dump(2);
    }

    // --- The preference store while no engine runs ---
    void StoreText(const std::string& key, const std::string& value) {
        engine::PreferenceStore(dataDir / "prefs.sqlite3").SetString(key, value);
    }
    std::string StoredText(const std::string& key) {
        if (eng) {
            return eng->prefs().GetString(key);
        }
        return engine::PreferenceStore(dataDir / "prefs.sqlite3").GetString(key);
    }
    // The backups the game kept of a record it could not use, oldest first, and the newest's text.
    std::vector<std::string> Backups(const std::string& key) {
        if (eng) {
            return engine::StoreBackups::Of(eng->prefs(), key);
        }
        return engine::StoreBackups::Of(engine::PreferenceStore(dataDir / "prefs.sqlite3"), key);
    }
    std::string NewestBackup(const std::string& key) {
        std::vector<std::string> names = Backups(key);
        return names.empty() ? "" : StoredText(names.back());
    }
    bool HasStored(const std::string& key) {
        if (eng) {
            return eng->prefs().HasKey(key);
        }
        return engine::PreferenceStore(dataDir / "prefs.sqlite3").HasKey(key);
    }

    // --- Running the game ---
    void CreateEngine() {
        RegisterAllComponents();
        auto runtime = std::make_unique<DesktopJavaRuntime>(AdsPolicy::Complete);
        java = runtime.get();
        java->SetAnalyticsFile(dataDir / "analytics.jsonl");
        JavaRuntime::Install(std::move(runtime));
        engine::EngineOptions options;
        options.assetsDir = assetsDir;
        options.dataDir = dataDir;
        options.seed = 7;
        options.fixedFrameTime = frameSeconds;
        eng = std::make_unique<engine::Engine>(options);
        keys = new ScriptedKeys();
        eng->SetInputSource(std::unique_ptr<engine::InputSource>(keys));
    }
    void LoadScene() {
        const engine::Json* doc = eng->templates().Document("scenes/Main.json");
        ASSERT_NE(doc, nullptr);
        eng->scene().InstantiateDocument(*doc);
    }
    // Frames until every service and manager has started; false after `maxFrames`.
    bool RunUntilStarted(int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            if (GameLanuncher::Ins() && GameLanuncher::Ins()->allProgramLoadDone) {
                return true;
            }
            eng->RunFrame();
        }
        return GameLanuncher::Ins() && GameLanuncher::Ins()->allProgramLoadDone;
    }
    void StartGame() {
        CreateEngine();
        BeforeSceneLoads();
        LoadScene();
        ASSERT_TRUE(RunUntilStarted());
        if (guidesSeen) {
            SeeTheGuides();
        }
    }
    // The first level's help and the first sandbox's tips cover the field, and the game stands
    // still under them; a test of anything else plays as someone who has seen them.
    void SeeTheGuides() {
        UserData& record = GameLanuncher::Ins()->GetService<UserDataService>()->userData;
        record.levelModeGuideComplete = true;
        record.sandBoxGuidComplete = true;
    }
    // False for a test of the guides themselves: the game then starts as a new player's.
    bool guidesSeen = true;
    // Runs between the engine and the scene: a test that stands in for a part of the game takes
    // its end of the bus here, before the scene's own listeners arrive.
    virtual void BeforeSceneLoads() {}
    // Ends the run; `quit` lets the game see the application quit first, as a closing app does.
    void StopGame(bool quit = false) {
        if (!eng) {
            return;
        }
        if (quit) {
            eng->ApplicationQuit();
        }
        eng.reset();
        keys = nullptr;
    }
    void Frames(int n) { eng->RunFrames(n); }
    // Frames for `seconds` of game time at the fixed frame time.
    void RunSeconds(double seconds) {
        Frames(static_cast<int>(seconds / eng->options().fixedFrameTime + 0.5));
    }
    // Holds right on the HUD's commands and jumps every half second, as a player walking off
    // would; a player stuck in the ground gets nowhere this way.
    void WalkRightJumping(double seconds) {
        GlobalEvent::Ins()->ExecutionEvent<engine::Vector2>(eGlobalEvent::PlayerMove, {1.0f, 0.0f});
        for (double t = 0; t < seconds; t += 0.5) {
            GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::PlayerJump);
            RunSeconds(0.5);
        }
        GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::PlayerStop);
    }

    // A block under the origin, where the scene's player waits: a game run without a map is
    // otherwise lost as soon as the player falls out of the world.
    void GroundUnderPlayer() {
        engine::GameObject* ground = scene().CreateGameObject("Ground");
        ground->SetLayer(engine::Layers::NameToLayer("Ground"));
        ground->SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider2D>();
    }

    // The fixed frame time of the next CreateEngine; long runs of game time take larger frames.
    double frameSeconds = 1.0 / 60.0;

    engine::Scene& scene() { return eng->scene(); }
    GameLanuncher& launcher() { return *GameLanuncher::Ins(); }

    template <class T>
    T* Service() {
        return GameLanuncher::Ins()->GetService<T>();
    }
    template <class T>
    T* Manager() {
        return GameLanuncher::Ins()->GetManager<T>();
    }

    // The analytics events sent so far, in order.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const JavaCall& call : java->calls()) {
            if (call.methodName == "UMEvent" && !call.args.empty()) {
                names.push_back(call.args[0]);
            }
        }
        return names;
    }

    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::filesystem::path assetCopy;
    std::unique_ptr<engine::Engine> eng;
    DesktopJavaRuntime* java = nullptr;
    ScriptedKeys* keys = nullptr;
};
