// Costs on the hot paths of play: taking and returning pooled blocks, copying a template, and
// a frame of the scheduler with many subscribers.
#include <benchmark/benchmark.h>

#include "BenchEngine.hpp"

#include <filesystem>

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/core/PoolManager.hpp"

namespace {

// Each call builds a fresh engine that the calling benchmark owns, so its pool, scene objects and
// subscribers are not shared with the next run.
std::unique_ptr<engine::Engine> MakeEngine() {
    return std::make_unique<engine::Engine>(BenchEngineOptions());
}

void BM_PoolTakeAndRecycle(benchmark::State& state) {
    auto eng = MakeEngine();
    engine::GameObject* go = eng->scene().CreateGameObject("PoolManager");
    eng->scene().CreateGameObject("UseingRoot", go);
    auto* pm = go->AddComponent<PoolManager>();
    pm->poolObjects.emplace_back(
        eng->templates().Get("templates/pool/BaseBlock")->GetComponent<PoolObject>());
    pm->Init();
    engine::GameObject* map = eng->scene().CreateGameObject("map");
    const int batch = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> taken(batch);
    for (auto _ : state) {
        // The whole batch is taken before any block goes back, so with Arg(1000) a thousand blocks
        // are out at once.
        for (int i = 0; i < batch; ++i) {
            taken[i] = pm->Get(ePoolType::BaseBlock, map);
            taken[i]->SetLocalPosition({static_cast<float>(i), 0, 0});
        }
        for (int i = 0; i < batch; ++i) {
            pm->Recycle(taken[i]);
        }
    }
    // Counts one take and recycle pair as an item, so the rates for batches of 100 and 1000
    // compare directly.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PoolTakeAndRecycle)->Arg(100)->Arg(1000);

void BM_InstantiateTemplate(benchmark::State& state) {
    auto eng = MakeEngine();
    engine::GameObject* templ = eng->templates().Get("templates/pool/BaseBlock");
    for (auto _ : state) {
        engine::GameObject* copy = eng->scene().Instantiate(templ);
        engine::Destroy(copy);
        // No frame runs in this loop, so the flush is called by hand to keep removal inside the
        // measured iteration.
        eng->scene().FlushDestroyed();
    }
}
BENCHMARK(BM_InstantiateTemplate);

void BM_FrameWithSubscribers(benchmark::State& state) {
    auto eng = MakeEngine();
    // Declared after the engine, so the subscriptions are destroyed before it.
    std::vector<engine::Disposable> subs;
    int counter = 0;
    for (int i = 0; i < state.range(0); ++i) {
        subs.push_back(engine::EveryUpdate([&counter] { ++counter; }));
    }
    for (auto _ : state) {
        // Times a whole frame, so the subscribers' own cost shows in the difference between 10 and
        // 1000.
        eng->RunFrame();
    }
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_FrameWithSubscribers)->Arg(10)->Arg(1000);

}  // namespace
