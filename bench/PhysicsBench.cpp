// The physics cost of a busy world: a terrain of static unit blocks with creatures walking on
// it, stepped at the fixed 0.02 s, and the point and circle queries that block taps and
// attacks run.
#include <benchmark/benchmark.h>

#include "BenchEngine.hpp"

#include <filesystem>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/CapsuleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 20;  // 5000 blocks

struct World {
    std::unique_ptr<engine::Engine> eng;

    explicit World(int creatures) {
        engine::EngineOptions o = BenchEngineOptions();
        o.fixedFrameTime = engine::Engine::kFixedDeltaTime;
        eng = std::make_unique<engine::Engine>(o);
        engine::GameObject* map = engine::CreateGameObject("map");
        for (int x = 0; x < kColumns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                engine::GameObject* block = engine::CreateGameObject("block", map);
                block->SetLocalPosition({static_cast<float>(x), static_cast<float>(-y), 0});
                block->AddComponent<engine::BoxCollider2D>();
            }
        }
        for (int i = 0; i < creatures; ++i) {
            engine::GameObject* c = engine::CreateGameObject("creature");
            c->SetLocalPosition({2.0f + static_cast<float>(i) * 4.5f, 1.5f, 0});
            auto* body = c->AddComponent<engine::Rigidbody2D>();
            body->SetFreezeRotation(true);
            c->AddComponent<engine::CapsuleCollider2D>()->SetSize({0.8f, 1.8f});
            body->SetVelocity({i % 2 == 0 ? 3.0f : -3.0f, 0});
        }
        eng->RunFrames(50);  // let everything settle onto the ground
    }
};

void BM_FixedStepWithBlocksAndCreatures(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        world.eng->RunFrame();
    }
}
BENCHMARK(BM_FixedStepWithBlocksAndCreatures)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_PointAndCircleQueries(benchmark::State& state) {
    World world(0);
    float x = 0.0f;
    for (auto _ : state) {
        x = x > kColumns ? 0.0f : x + 0.37f;
        benchmark::DoNotOptimize(engine::Physics2D::OverlapPoint({x, -3.2f}));
        benchmark::DoNotOptimize(engine::Physics2D::OverlapCircleAll({x, -5.0f}, 1.0f));
    }
}
BENCHMARK(BM_PointAndCircleQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
