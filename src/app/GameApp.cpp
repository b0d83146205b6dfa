#include "app/GameApp.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/AppScriptHost.hpp"
#include "app/BackupCommands.hpp"
#include "app/DataDirLock.hpp"
#include "app/GameRegistry.hpp"
#include "app/QuitOnSignal.hpp"
#include "app/RaiseOnRequest.hpp"
#include "app/ScreenshotAtFrame.hpp"
#include "app/StartFailure.hpp"
#include "engine/Engine.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/OwnFiles.hpp"
#include "engine/input/InputSourceChain.hpp"
#include "engine/input/SdlInputSource.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/script/Script.hpp"
#include "engine/script/ScriptFile.hpp"
#include "engine/script/ScriptInputSource.hpp"
#include "game/autoplay/AutoplayInputSource.hpp"
#include "game/ui/LanguageService.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "game/core/GameLanuncher.hpp"

// The page calls this when it is hidden or left, and when it is shown again: to a phone's
// browser that is the app going to the background and coming back. In the background the game
// runs no frames, so the save it just made has the page to itself on its way to the browser.
extern "C" EMSCRIPTEN_KEEPALIVE void blockfield_page_hidden(int hidden) {
    if (!engine::Engine::HasCurrent()) {
        return;
    }
    if (hidden != 0) {
        engine::Engine::Current().ApplicationPause(true);
        emscripten_pause_main_loop();
    } else {
        emscripten_resume_main_loop();
        engine::Engine::Current().ApplicationPause(false);
    }
}

// Where the UI object `name` sits on screen, as "x y" fractions of the screen from its top-left
// corner, or "" when it is missing, inactive or no UI object: the browser test puts its fingers
// where a player sees the button, wherever the layout moves it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* blockfield_ui_spot(const char* name) {
    static std::string spot;
    spot.clear();
    if (!engine::Engine::HasCurrent()) {
        return spot.c_str();
    }
    engine::Engine& engine = engine::Engine::Current();
    engine::GameObject* target = engine.scene().Find(name);
    engine::Vector2 point;
    std::string error;
    if (target && target->activeInHierarchy() &&
        AppScriptHost().ScreenPointOfUIObject(*target, point, error)) {
        spot = std::to_string(point.x / static_cast<float>(engine.screenWidth())) + " " +
               std::to_string(1.0f - point.y / static_cast<float>(engine.screenHeight()));
    }
    return spot.c_str();
}
#endif

namespace {

void Complain(const std::string& message) {
    std::fprintf(stderr, "blockfield: %s\n", message.c_str());
}

// The script file, parsed; every bad line is reported.
std::optional<engine::Script> LoadScript(const std::filesystem::path& file) {
    std::string text;
    std::string error;
    if (!engine::ReadScriptFile(file, text, error)) {
        Complain(error);
        return std::nullopt;
    }
    engine::Script script;
    std::vector<engine::ScriptError> errors;
    if (!engine::ParseScript(text, script, errors)) {
        for (const auto& e : errors) {
            Complain(file.string() + ":" + std::to_string(e.line) + ": " + e.message);
        }
        return std::nullopt;
    }
    return script;
}

// A document on disk wins over one of the same relative path under the assets folder.
const engine::Json* LoadSceneDocument(const AppOptions& options, engine::Engine& engine,
                                      engine::Json& storage) {
    std::filesystem::path disk(options.scene);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(disk, ec)) {
        if (disk.is_absolute()) {
            Complain("cannot read the scene document " + disk.string());
            return nullptr;
        }
        const engine::Json* doc = engine.templates().Document(options.scene);
        if (!doc) {
            Complain("cannot read the scene document " + options.scene + " (neither a file nor " +
                     (options.assetsDir / options.scene).string() + ")");
        }
        return doc;
    }
    std::string text;
    if (!engine::ReadTextFile(disk, text)) {
        Complain("cannot read the scene document " + disk.string());
        return nullptr;
    }
    storage = engine::Json::parse(text, nullptr, false);
    if (storage.is_discarded() || !storage.is_object()) {
        Complain("the scene document " + disk.string() + " is not a JSON object");
        return nullptr;
    }
    return &storage;
}

}  // namespace

int RunGame(const AppOptions& options) {
#ifndef __EMSCRIPTEN__
    // Nothing is made or written in a folder someone else may change, not even the lock.
    const std::pair<std::filesystem::path, const char*> folders[] = {{options.dataDir, "data"},
                                                                     {options.logDir, "log"}};
    for (const auto& [folder, role] : folders) {
        if (std::string cause = engine::ForeignFolderCause(folder, role); !cause.empty()) {
            Complain(cause);
            return 5;
        }
    }
    for (const auto& folder : folders) {
        // An unwritable place is no refusal: the store says so and the game plays on.
        engine::MakeOwnFolder(folder.first);
    }
    // A window nobody can see would hold the folder for nothing; backup commands need none.
    if (!options.headless && !options.listBackups && options.restoreBackup.empty()) {
        if (std::string cause = NoDisplayCause(); !cause.empty()) {
            RefuseStart(options, cause);
            return 2;
        }
    }
#endif
    // The store is written by one process at a time, for backups as for play.
    DataDirLock lock(options.dataDir);
    if (lock.result() == DataDirLock::Result::HeldElsewhere) {
#ifndef __EMSCRIPTEN__
        const bool raised = !options.headless && RaiseOnRequest::Request(options.dataDir);
#else
        const bool raised = false;
#endif
        const std::string busy =
            "another blockfield is using the data directory " + options.dataDir.string();
        // The window coming forward is the answer a player sees; a box would hide behind it.
        if (raised) {
            RefuseStart(options, busy + ": its window comes forward instead", false);
        } else {
            RefuseStart(options, busy + "; quit it first (" + lock.cause() + ")");
        }
        return 4;
    }
    if (options.listBackups) {
        return ListBackups(options.dataDir);
    }
    if (!options.restoreBackup.empty()) {
        return RestoreBackup(options.dataDir, options.restoreBackup);
    }
    if (!std::filesystem::exists(options.assetsDir / "catalog.json")) {
        RefuseStart(options,
                    "no game assets in " + options.assetsDir.string() + " (use --assets DIR)");
        return 2;
    }
    std::optional<engine::Script> script;
    if (!options.script.empty()) {
        script = LoadScript(options.script);
        if (!script) {
            return 2;
        }
    }
    engine::EngineOptions eo;
    eo.assetsDir = options.assetsDir;
    eo.dataDir = options.dataDir;
    eo.logDir = options.logDir;
    eo.logStartLine = std::string("==== blockfield ") + AppVersion() + " starts ====";
    eo.headless = options.headless;
    eo.seed = options.seed;
    eo.screenWidth = options.width;
    eo.screenHeight = options.height;
    eo.fixedFrameTime = options.fixedDt.value_or(options.headless ? 1.0 / 60.0 : 0.0);
    if (options.language == "en") {
        eo.textLanguage = "en";
    }

    RegisterAllComponents();
    JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(options.ads));

#ifdef __EMSCRIPTEN__
    // The browser calls every frame after this function's stack is gone, so what the frames use
    // lives on the heap, for as long as the page does.
    engine::Engine& engine = *new engine::Engine(eo);
    AppScriptHost& host = *new AppScriptHost;
#else
    engine::Engine engine(eo);
    if (lock.result() == DataDirLock::Result::Unlockable) {
        engine::Log::Error("Data folder cannot be locked: " + lock.cause());
    }
    engine.AddModule(std::make_unique<QuitOnSignal>(engine));
    if (!options.language.empty()) {
        if (!std::filesystem::exists(options.assetsDir / "languages" /
                                     (options.language + ".json"))) {
            Complain("--lang " + options.language + ": no such language in " +
                     (options.assetsDir / "languages").string());
            return 2;
        }
        engine.prefs().SetString(LanguageService::kPreferenceKey, options.language);
    }
    AppScriptHost host;
#endif
    // The input source exists before the scene, so expect-log sees the start-up lines.
    auto inputs = std::make_unique<engine::InputSourceChain>();
    engine::ScriptInputSource* scriptSource = nullptr;
    if (script) {
        auto source = std::make_unique<engine::ScriptInputSource>(engine, std::move(*script), host);
        source->SetQuitWhenDone(options.headless);
        scriptSource = source.get();
        inputs->Add(std::move(source));
    }
    const bool autoplay = !options.autoplay.empty();
    if (autoplay) {
        inputs->Add(std::make_unique<AutoplayInputSource>(engine,
                                                          options.autoplay == "sandbox"
                                                              ? AutoplayInputSource::Mode::Sandbox
                                                              : AutoplayInputSource::Mode::Level,
                                                          options.autoplayReaction, options.seed));
    }
    if (!options.headless) {
        std::string error;
        auto source = engine::SdlInputSource::Create(engine, error);
        if (!source) {
            RefuseStart(options, error);
            return 2;
        }
        // A scripted window plays the script's input; the window still resizes and closes.
        source->SetDevicesIgnored(script.has_value() || autoplay);
        inputs->Add(std::move(source));
    }
    engine.SetInputSource(std::move(inputs));

    // Added before the screenshot module, which reads the picture this one draws.
    std::string renderError;
    auto renderer = options.headless ? engine::Renderer::CreateOffscreen(engine, renderError)
                                     : engine::Renderer::OpenWindow(engine, renderError);
    if (!renderer) {
        RefuseStart(options, renderError);
        return 2;
    }
    engine.AddModule(std::move(renderer));
#ifndef __EMSCRIPTEN__
    if (!options.headless) {
        engine.AddModule(std::make_unique<RaiseOnRequest>(engine, options.dataDir));
    }
#endif
    // Headless runs read every sound and record what the game asks for, but play nothing.
    engine.AddModule(engine::AudioModule::Create(engine, !options.headless));

    engine::Json storage;
    const engine::Json* doc = LoadSceneDocument(options, engine, storage);
    if (!doc) {
        return 2;
    }
    if (!engine.scene().InstantiateDocument(*doc)) {
        Complain("the scene document " + options.scene + " holds no object");
        return 2;
    }

    long frames = options.frames;
    ScreenshotAtFrame* shot = nullptr;
    if (!options.screenshot.empty()) {
        shot = engine.AddModule(std::make_unique<ScreenshotAtFrame>(
            engine, host, options.screenshot, options.screenshotFrame));
        if (frames < 0) {
            frames = options.screenshotFrame;
        }
    }

#ifdef __EMSCRIPTEN__
    // The page's loading bar follows the launcher's asynchronous loads to the end.
    engine::Disposable loadProgress = engine::EveryUpdate([finished = false]() mutable {
        const GameLanuncher* launcher = GameLanuncher::Ins();
        if (finished || !launcher) {
            return;
        }
        finished = launcher->allProgramLoadDone;
        EM_ASM({ blockfieldLoadProgress($0, $1); }, launcher->GetAsyncLoadProgress(), finished);
    });
    // The page's own texts (the turn hint, its messages, the next load's bar) speak the game's
    // language, from its start and after every switch.
    engine::Disposable pageLanguage = engine::EveryUpdate([told = std::string()]() mutable {
        const LanguageService* language = LanguageService::Ins();
        if (language && language->Current() != told) {
            told = language->Current();
            EM_ASM({ blockfieldPageLanguage(UTF8ToString($0)); }, told.c_str());
        }
    });
#endif
    int status = engine.Run(frames);
    if (scriptSource && scriptSource->failure()) {
        const auto& f = *scriptSource->failure();
        Complain(options.script.string() + ":" + std::to_string(f.line) + ": " + f.message);
    }
    if (shot && !shot->error().empty()) {
        Complain("--screenshot: " + shot->error());
    }
    return status;
}
