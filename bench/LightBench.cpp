// The light map's update after one block change, on the default sandbox world (noise terrain of
// about 4500 blocks): a block set on the surface (it shades the ground below), a block dug out
// underground, and a torch lit in the rock. Each iteration is one change, undone by the next.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchEngine.hpp"

#include "engine/Engine.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "game/world/LightOverlay.hpp"
#include "game/world/MapManager.hpp"

namespace {

// The light map of a new sandbox world, as the overlay built it.
LightMap SandboxLight() {
    engine::EngineOptions o = BenchEngineOptions();
    JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(AdsPolicy::Complete));
    auto eng = std::make_unique<engine::Engine>(o);
    eng->scene().InstantiateDocument(*eng->templates().Document("scenes/Main.json"));
    while (!GameLanuncher::Ins()->allProgramLoadDone) {
        eng->RunFrame();
    }
    GameLanuncher::Ins()->GetService<GameService>()->GameProcessing(true);
    GameLanuncher::Ins()->GetManager<MapManager>()->LoadSandBoxMap(false);
    eng->RunFrames(3);
    return eng->scene().Find("LightOverlay")->GetComponent<LightOverlay>()->lightMap();
}

// The top solid cell of column x.
int SurfaceOf(const LightMap& map, int x) {
    for (int y = map.minY() + map.height() - 1; y >= map.minY(); --y) {
        if (map.CellAt(x, y) == LightMap::Cell::Solid) {
            return y;
        }
    }
    return map.minY();
}

void Toggle(benchmark::State& state, LightMap& map, int x, int y, LightMap::Cell a,
            LightMap::Cell b) {
    bool flip = false;
    for (auto _ : state) {
        map.SetCell(x, y, flip ? a : b);
        flip = !flip;
    }
    state.counters["cells"] = static_cast<double>(map.width() * map.height());
}

void BM_LightAfterABlockOnTheSurface(benchmark::State& state) {
    static LightMap map = SandboxLight();
    int y = SurfaceOf(map, 0) + 1;
    Toggle(state, map, 0, y, LightMap::Cell::Open, LightMap::Cell::Solid);
}
BENCHMARK(BM_LightAfterABlockOnTheSurface)->Unit(benchmark::kMicrosecond);

void BM_LightAfterDiggingUnderground(benchmark::State& state) {
    static LightMap map = SandboxLight();
    int y = SurfaceOf(map, 3) - 6;
    Toggle(state, map, 3, y, LightMap::Cell::Solid, LightMap::Cell::Open);
}
BENCHMARK(BM_LightAfterDiggingUnderground)->Unit(benchmark::kMicrosecond);

void BM_LightAfterATorchInTheRock(benchmark::State& state) {
    static LightMap map = SandboxLight();
    int y = SurfaceOf(map, -5) - 8;
    map.SetCell(-5, y, LightMap::Cell::Open);
    Toggle(state, map, -5, y, LightMap::Cell::Open, LightMap::Cell::Emitter);
}
BENCHMARK(BM_LightAfterATorchInTheRock)->Unit(benchmark::kMicrosecond);

}  // namespace
