// The physics cost of a busy world: a terrain of static unit blocks with creatures walking on
// it, stepped at the fixed 0.02 s, and the point and circle queries that block taps and
// attacks run.
//
// The step is measured against raw Box2D in the same run, so the figures are ratios that a busy
// machine does not blur: the engine with its blocks merged into rectangles per chunk, raw Box2D
// with the same rectangles (what the engine adds), with a fixture per block on chunk bodies (what
// merging gains) and with a body per block (how the world was held before chunk bodies).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "BenchEngine.hpp"

#include <chrono>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/CapsuleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/ShapeList.hpp"

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 20;  // 5000 blocks
constexpr float kStep = engine::Engine::kFixedDeltaTime;
constexpr engine::Vector2 kCreatureSize{0.8f, 1.8f};

float CreatureX(int i) {
    return 2.0f + static_cast<float>(i) * 4.5f;
}
float CreatureSpeed(int i) {
    return i % 2 == 0 ? 3.0f : -3.0f;
}

struct World {
    std::unique_ptr<engine::Engine> eng;
    std::vector<engine::Rigidbody2D*> creatures;

    World(int columns, int creatureCount) {
        engine::EngineOptions o = BenchEngineOptions();
        o.fixedFrameTime = engine::Engine::kFixedDeltaTime;
        eng = std::make_unique<engine::Engine>(o);
        engine::GameObject* map = engine::CreateGameObject("map");
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                engine::GameObject* block = engine::CreateGameObject("block", map);
                block->SetLocalPosition({static_cast<float>(x), static_cast<float>(-y), 0});
                auto* box = block->AddComponent<engine::BoxCollider2D>();
                box->SetSharesChunkBody(true);
                box->SetMergesInChunk(true);
            }
        }
        for (int i = 0; i < creatureCount; ++i) {
            engine::GameObject* c = engine::CreateGameObject("creature");
            c->SetLocalPosition({CreatureX(i), 1.5f, 0});
            auto* body = c->AddComponent<engine::Rigidbody2D>();
            body->SetFreezeRotation(true);
            c->AddComponent<engine::CapsuleCollider2D>()->SetSize(kCreatureSize);
            creatures.push_back(body);
        }
        Drive();
        eng->RunFrames(50);  // let everything settle onto the ground
    }
    void Drive() {
        for (size_t i = 0; i < creatures.size(); ++i) {
            creatures[i]->SetVelocity(
                {CreatureSpeed(static_cast<int>(i)), creatures[i]->velocity().y});
        }
    }
    void Step() {
        Drive();
        engine::PhysicsWorld::Current()->FixedStep(kStep);
    }
};

// How raw Box2D holds the blocks: the engine's shapes (a rectangle per chunk, the terrain being
// solid), the engine's before merging (a fixture per block on chunk bodies), or a body per
// block (before chunk bodies).
enum class Layout { ChunkRectangles, FixturePerBlock, BodyPerBlock };

// The same blocks straight in Box2D, without components, contact reports or layers.
struct RawWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Body*> creatures;

    RawWorld(int columns, int creatureCount, Layout layout) {
        world.SetGravity(engine::ToB2(engine::PhysicsWorld::Current()->gravity()));
        b2PolygonShape box;
        constexpr int kChunk = engine::PhysicsWorld::kChunkSize;
        struct Chunk {
            b2Body* body = nullptr;
            b2Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        };
        std::map<std::pair<int, int>, Chunk> chunks;
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                b2Vec2 at(static_cast<float>(x), static_cast<float>(-y));
                b2BodyDef def;
                if (layout == Layout::BodyPerBlock) {
                    def.position = at;
                    box.SetAsBox(0.5f, 0.5f);
                    world.CreateBody(&def)->CreateFixture(&box, 1.0f);
                    continue;
                }
                std::pair<int, int> key{static_cast<int>(std::floor(at.x / kChunk)),
                                        static_cast<int>(std::floor(at.y / kChunk))};
                Chunk& chunk = chunks[key];
                if (!chunk.body) {
                    def.position = b2Vec2(static_cast<float>(key.first * kChunk),
                                          static_cast<float>(key.second * kChunk));
                    chunk.body = world.CreateBody(&def);
                }
                chunk.lo = b2Min(chunk.lo, at);
                chunk.hi = b2Max(chunk.hi, at);
                if (layout == Layout::FixturePerBlock) {
                    box.SetAsBox(0.5f, 0.5f, at - chunk.body->GetPosition(), 0.0f);
                    chunk.body->CreateFixture(&box, 1.0f);
                }
            }
        }
        if (layout == Layout::ChunkRectangles) {
            for (auto& [key, chunk] : chunks) {
                b2Vec2 half = 0.5f * (chunk.hi - chunk.lo) + b2Vec2(0.5f, 0.5f);
                box.SetAsBox(half.x, half.y,
                             0.5f * (chunk.lo + chunk.hi) - chunk.body->GetPosition(), 0.0f);
                chunk.body->CreateFixture(&box, 1.0f);
            }
        }
        engine::CapsuleCollider2D capsule;
        capsule.SetSize(kCreatureSize);
        engine::ShapeList shapes;
        capsule.BuildShapes({}, shapes);
        for (int i = 0; i < creatureCount; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.position = b2Vec2(CreatureX(i), 1.5f);
            b2Body* body = world.CreateBody(&def);
            for (const auto& poly : shapes.polygons) {
                body->CreateFixture(&poly, 1.0f);
            }
            for (const auto& circle : shapes.circles) {
                body->CreateFixture(&circle, 1.0f);
            }
            creatures.push_back(body);
        }
        for (int i = 0; i < 50; ++i) {
            Step();
        }
    }
    void Step() {
        for (size_t i = 0; i < creatures.size(); ++i) {
            b2Vec2 v = creatures[i]->GetLinearVelocity();
            creatures[i]->SetLinearVelocity(b2Vec2(CreatureSpeed(static_cast<int>(i)), v.y));
        }
        world.Step(kStep, 8, 3);
    }
};

template <class Stepper>
double Seconds(Stepper& stepper) {
    auto start = std::chrono::steady_clock::now();
    stepper.Step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One iteration steps all four worlds once; the counters are each one's mean step and the
// ratios, beside their budgets.
void BM_PhysicsStepAgainstRawBox2D(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int creatures = 50;
    World engineWorld(columns, creatures);
    RawWorld sameShapes(columns, creatures, Layout::ChunkRectangles);
    RawWorld fixturePerBlock(columns, creatures, Layout::FixturePerBlock);
    RawWorld bodyPerBlock(columns, creatures, Layout::BodyPerBlock);
    double engineTime = 0, sameShapesTime = 0, fixtureTime = 0, bodyTime = 0;
    for (auto _ : state) {
        engineTime += Seconds(engineWorld);
        sameShapesTime += Seconds(sameShapes);
        fixtureTime += Seconds(fixturePerBlock);
        bodyTime += Seconds(bodyPerBlock);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineTime / n * 1e6;
    state.counters["raw_same_shapes_us"] = sameShapesTime / n * 1e6;
    state.counters["raw_fixture_per_block_us"] = fixtureTime / n * 1e6;
    state.counters["raw_body_per_block_us"] = bodyTime / n * 1e6;
    state.counters["engine_over_raw"] = engineTime / sameShapesTime;
    state.counters["engine_over_body_per_block"] = engineTime / bodyTime;
    state.counters["budget_engine_over_body_per_block"] = 0.5;
    state.counters["engine_proxies"] =
        static_cast<double>(engine::PhysicsWorld::Current()->world().GetProxyCount());
}
BENCHMARK(BM_PhysicsStepAgainstRawBox2D)->Arg(kColumns)->Unit(benchmark::kMicrosecond);

void BM_FixedStepWithBlocksAndCreatures(benchmark::State& state) {
    World world(kColumns, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        world.eng->RunFrame();
    }
}
BENCHMARK(BM_FixedStepWithBlocksAndCreatures)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_PointAndCircleQueries(benchmark::State& state) {
    World world(kColumns, 0);
    float x = 0.0f;
    for (auto _ : state) {
        x = x > kColumns ? 0.0f : x + 0.37f;
        benchmark::DoNotOptimize(engine::Physics2D::OverlapPoint({x, -3.2f}));
        benchmark::DoNotOptimize(engine::Physics2D::OverlapCircleAll({x, -5.0f}, 1.0f));
    }
}
BENCHMARK(BM_PointAndCircleQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
