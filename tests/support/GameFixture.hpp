// The real game, headless, on a temporary data directory: the main scene with its launcher,
// services and managers, the desktop stand-in of the SDK, a fixed frame time and seed.
#pragma once

#include "app/GameRegistry.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "support/EngineFixture.hpp"

class GameFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterAllComponents();
        auto runtime = std::make_unique<DesktopJavaRuntime>(AdsPolicy::Complete);
        java = runtime.get();
        JavaRuntime::Install(std::move(runtime));
    }
    void TearDown() override {
        EngineFixture::TearDown();
        JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>());
        java = nullptr;
    }

    // Instantiates the scene document (the main scene unless told) and runs frames until every
    // start step has run, at most `maxFrames`.
    void StartGame(const std::string& scenePath = "scenes/Main.json", int maxFrames = 600) {
        const engine::Json* doc = eng->templates().Document(scenePath);
        ASSERT_NE(doc, nullptr) << scenePath;
        eng->scene().InstantiateDocument(*doc);
        ASSERT_NE(GameLanuncher::Ins(), nullptr);
        for (int i = 0; i < maxFrames && !GameLanuncher::Ins()->allProgramLoadDone; ++i) {
            eng->RunFrame();
        }
        ASSERT_TRUE(GameLanuncher::Ins()->allProgramLoadDone);
    }

    GameLanuncher& launcher() { return *GameLanuncher::Ins(); }

    DesktopJavaRuntime* java = nullptr;
};
