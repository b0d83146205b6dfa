// The cost of building a world in the running game: a new sandbox world (noise terrain of about
// 4500 pooled blocks, trees and creatures) and removing it again, and one physics step over it.
#include <benchmark/benchmark.h>

#include "BenchEngine.hpp"

#include "engine/Engine.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "game/world/MapManager.hpp"

namespace {

struct Game {
    std::unique_ptr<engine::Engine> eng;
    MapManager* map = nullptr;

    Game() {
        engine::EngineOptions o = BenchEngineOptions();
        o.fixedFrameTime = engine::Engine::kFixedDeltaTime;
        JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(AdsPolicy::Complete));
        eng = std::make_unique<engine::Engine>(o);
        eng->scene().InstantiateDocument(*eng->templates().Document("scenes/Main.json"));
        while (!GameLanuncher::Ins()->allProgramLoadDone) {
            eng->RunFrame();
        }
        map = GameLanuncher::Ins()->GetManager<MapManager>();
    }
};

void BM_NewSandboxWorld(benchmark::State& state) {
    Game game;
    GameService* service = GameLanuncher::Ins()->GetService<GameService>();
    for (auto _ : state) {
        game.map->LoadSandBoxMap(false);
        state.PauseTiming();
        service->GameNotStarted();
        game.eng->RunFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewSandboxWorld)->Unit(benchmark::kMillisecond);

void BM_FrameInASandboxWorld(benchmark::State& state) {
    Game game;
    GameLanuncher::Ins()->GetService<GameService>()->GameProcessing(true);
    game.map->LoadSandBoxMap(false);
    for (auto _ : state) {
        game.eng->RunFrame();
    }
}
BENCHMARK(BM_FrameInASandboxWorld)->Unit(benchmark::kMillisecond);

}  // namespace
