// A frame as the player sees it: the game in a real window (an X display; scripts/bench.sh
// starts a virtual one when there is none), the whole frame from input to present, through
// SDL's software renderer, through the one the game picks by default (the label names it: a
// GPU's OpenGL, or the software renderer where OpenGL would draw on the processor, as under a
// virtual display) and through OpenGL whatever draws it, at 1280x720 and 2400x1080, with
// level 1 and with a new sandbox world on screen.
// The figure is the CPU the process spends per frame, all its threads counted (a software
// OpenGL draws on threads of its own), beside the nanoseconds that makes per screen pixel.
// Each run saves its last frame beside the benchmark as <counter name>.png, so what
// was measured can be held against a screenshot of the game.
#include <benchmark/benchmark.h>
#include <time.h>

#include "BenchEngine.hpp"

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/render/Renderer.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_HelpMenu.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/world/MapManager.hpp"

namespace {

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum class Shown { Level, Sandbox };

struct Setup {
    const char* renderer;  // SDL's render driver; empty for the default choice
    int width;
    int height;
    Shown shown;
};

const Setup kSetups[] = {
    {"software", 1280, 720, Shown::Level},  {"software", 1280, 720, Shown::Sandbox},
    {"software", 2400, 1080, Shown::Level}, {"software", 2400, 1080, Shown::Sandbox},
    {"", 1280, 720, Shown::Level},          {"", 1280, 720, Shown::Sandbox},
    {"", 2400, 1080, Shown::Level},         {"", 2400, 1080, Shown::Sandbox},
    {"opengl", 1280, 720, Shown::Level},    {"opengl", 1280, 720, Shown::Sandbox},
    {"opengl", 2400, 1080, Shown::Level},   {"opengl", 2400, 1080, Shown::Sandbox},
};

// The counter's name: window_<renderer>_<height>p_<world>.
std::string Name(const Setup& s) {
    return std::string("window_") + (*s.renderer ? s.renderer : "default") + "_" +
           std::to_string(s.height) + "p_" + (s.shown == Shown::Level ? "level" : "sandbox");
}

void BM_WindowFrame(benchmark::State& state) {
    const Setup& setup = kSetups[state.range(0)];
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, setup.renderer);
    engine::EngineOptions o = BenchEngineOptions();
    o.fixedFrameTime = engine::Engine::kFixedDeltaTime;
    o.screenWidth = setup.width;
    o.screenHeight = setup.height;
    JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(AdsPolicy::Complete));
    engine::Engine eng(o);
    std::string error;
    auto window = engine::Renderer::OpenWindow(eng, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(window->window()), &info);
    engine::Renderer* renderer = eng.AddModule(std::move(window));
    eng.scene().InstantiateDocument(*eng.templates().Document("scenes/Main.json"));
    while (!GameLanuncher::Ins()->allProgramLoadDone) {
        eng.RunFrame();
    }
    UIManager* ui = GameLanuncher::Ins()->GetManager<UIManager>();
    if (setup.shown == Shown::Level) {
        // As the menu's start button does; the help window that opens over level 1 is closed.
        ui->GetWindows<UI_Menu>()->StartGame();
        eng.RunFrames(30);
        if (UI_HelpMenu* help = eng.scene().FindObjectOfType<UI_HelpMenu>()) {
            help->Close();
        }
    } else {
        MapManager* map = GameLanuncher::Ins()->GetManager<MapManager>();
        map->LoadSandBoxMap(false);
        GameLanuncher::Ins()->GetService<GameService>()->GameProcessing(true);
        ui->CloseWindows<UI_Menu>();
        // As a tap on the sandbox tips does.
        eng.RunFrames(30);
        if (engine::Button* tips = ui->GetWindows<UI_GameProcessing>()->sandBoxTipsButton.Get()) {
            tips->onClick.OnNext({});
        }
    }
    // The camera settles and every texture the view needs is made.
    eng.RunFrames(60);
    const long bakesBefore = renderer->tiles().bakeCount();
    constexpr int kFrames = 120;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        double cpuStart = ProcessSeconds();
        auto wallStart = std::chrono::steady_clock::now();
        eng.RunFrames(kFrames);
        cpu += ProcessSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    const double pixels = static_cast<double>(setup.width) * setup.height;
    const std::string name = Name(setup);
    state.counters[name + "_ms"] = cpu / frames * 1e3;
    state.counters[name + "_ns_per_pixel"] = cpu / frames / pixels * 1e9;
    if (std::string_view(setup.renderer) != "opengl") {
        state.counters["budget_" + name + "_ms"] = setup.height <= 720 ? 3.0 : 8.0;
    }
    state.counters[name + "_wall_ms"] = wall / frames * 1e3;
    // Chunk pictures made while measuring: the view does not move much, so few.
    state.counters[name + "_chunk_pictures_made"] =
        static_cast<double>(renderer->tiles().bakeCount() - bakesBefore);
    state.SetLabel(info.name);
    const std::string shot = std::string(BLOCKFIELD_BENCH_PICTURES) + "/" + name + ".png";
    if (!renderer->SaveScreenshot(shot, error)) {
        state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_WindowFrame)
    ->DenseRange(0, static_cast<int64_t>(std::size(kSetups)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
