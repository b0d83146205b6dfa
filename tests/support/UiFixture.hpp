// A headless engine with the engine's components registered, a canvas authored for 1920x1080,
// helpers to build UI elements in code or from the test template, and scripted input played
// through the real script source and the application's script host.
#pragma once

#include <memory>
#include <string>

#include "app/AppScriptHost.hpp"
#include "engine/EngineComponents.hpp"
#include "engine/script/ScriptInputSource.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "support/EngineFixture.hpp"

// Lets a test lay out a UI tree, drive it with a text script frame by frame, and count what a
// button reported. A canvas normally comes first, since its game object is the parent for elements
// and template panels. A script becomes the engine's input source, so its commands take effect as
// frames run: one helper leaves the stepping to the test, the other runs the frames itself. Button
// counters start at construction, so a log has to exist before the script plays.
struct RectSpec {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 position{};
    engine::Vector2 size{100.0f, 100.0f};
};

class UiFixture : public EngineFixture {
  protected:
    static constexpr const char* kPanelTemplate = "templates/ui/UI_TestPanel";

    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterEngineComponents();
    }

    engine::Canvas* MakeCanvas(float matchWidthOrHeight = 0.5f, const char* name = "Canvas") {
        auto* go = engine::CreateGameObject(name);
        go->AddComponent<engine::RectTransform>();
        auto* canvas = go->AddComponent<engine::Canvas>();
        canvas->matchWidthOrHeight = matchWidthOrHeight;
        // Comes after the match value is set, so the sync already works with the requested
        // scaling.
        canvas->rectTransform()->SyncTransforms();
        return canvas;
    }
    engine::RectTransform* Element(engine::GameObject* parent, const char* name,
                                   const RectSpec& spec) {
        auto* go = engine::CreateGameObject(name, parent);
        auto* rt = go->AddComponent<engine::RectTransform>();
        rt->SetAnchors(spec.anchorMin, spec.anchorMax);
        rt->SetPivot(spec.pivot);
        rt->SetSizeDelta(spec.size);
        rt->SetAnchoredPosition(spec.position);
        return rt;
    }
    engine::Image* ImageAt(engine::GameObject* parent, const char* name, const RectSpec& spec) {
        return Element(parent, name, spec)->gameObject()->AddComponent<engine::Image>();
    }
    engine::GameObject* Panel(engine::Canvas* canvas) {
        return engine::Instantiate(eng->templates().Get(kPanelTemplate), canvas->gameObject());
    }
    // Dereferences the current event system, so one must exist before the call.
    engine::EventSystem& events() { return *engine::EventSystem::current(); }

    // Runs no frame itself. The engine owns the source, so the returned reference is good until
    // another source replaces it.
    engine::ScriptInputSource& Play(const std::string& text) {
        engine::Script script;
        std::vector<engine::ScriptError> errors;
        EXPECT_TRUE(engine::ParseScript(text, script, errors));
        auto source = std::make_unique<engine::ScriptInputSource>(*eng, std::move(script), host);
        // Taken before the move below, which leaves `source` empty.
        engine::ScriptInputSource& ref = *source;
        eng->SetInputSource(std::move(source));
        return ref;
    }
    // Plays the script to its end, plus one frame for what its last command started.
    void PlayAll(const std::string& text) {
        engine::ScriptInputSource& source = Play(text);
        // The cap of 600 frames keeps a stuck script from hanging the test.
        for (int i = 0; i < 600 && !source.done(); ++i) {
            eng->RunFrame();
        }
        ASSERT_FALSE(source.failure()) << source.failure()->message;
        eng->RunFrame();
    }

    // A member rather than a local of Play, because the source goes on using it in later frames.
    AppScriptHost host;
};

// Counts what a button reports.
struct ButtonLog {
    // The handlers capture `this`, so the log must stay at one address while subscribed; the
    // destructor ends the subscriptions.
    explicit ButtonLog(engine::Button* button) {
        subs.push_back(button->onPress.Subscribe([this](const engine::Unit&) { ++presses; }));
        subs.push_back(button->onRelease.Subscribe([this](const engine::Unit&) { ++releases; }));
        subs.push_back(button->onClick.Subscribe([this](const engine::Unit&) { ++clicks; }));
    }
    ~ButtonLog() {
        for (auto& s : subs) {
            s.Dispose();
        }
    }
    // A copy's handles would still count into the original.
    ButtonLog(const ButtonLog&) = delete;
    ButtonLog& operator=(const ButtonLog&) = delete;
    int presses = 0;
    int releases = 0;
    int clicks = 0;
    std::vector<engine::Disposable> subs;
};
