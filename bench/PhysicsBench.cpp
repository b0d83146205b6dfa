// The physics cost of a busy world: a terrain of static unit blocks with creatures walking on
// it, stepped at the fixed 0.02 s, and the point and circle queries that block taps and
// attacks run.
//
// The step is measured against baselines in the same run, so the figures are ratios that a busy
// machine does not blur: our engine with its blocks merged into rectangles per chunk, our engine
// with a body per block (how it held the world before chunk bodies: the step the goal is set
// against), and raw Box2D with the same rectangles (what the engine adds), with a fixture per
// block on chunk bodies (what merging gains) and with a body per block. The default world holds
// as many creatures as a sandbox world may; a crowded one with 50 shows how the engine's share
// grows with the contacts.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "BenchEngine.hpp"

#include <chrono>
#include <string>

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
// The creatures a sandbox world holds at most: maxMonsterCount and maxNeutralOrganismCount in
// assets/tables/OrganismAssetConfigs.json, and the player.
constexpr int kMaxMonsters = 6;
constexpr int kMaxNeutralOrganisms = 10;
constexpr int kDefaultWorldCreatures = kMaxMonsters + kMaxNeutralOrganisms + 1;
constexpr int kCrowdedWorldCreatures = 50;

float CreatureX(int i) {
    return 2.0f + static_cast<float>(i) * 4.5f;
}
float CreatureSpeed(int i) {
    return i % 2 == 0 ? 3.0f : -3.0f;
}

// How our engine holds the blocks: merged into rectangles on chunk bodies, as the game does, or
// each on a static body of its own.
enum class Blocks { Merged, BodyEach };

// An engine world. Several may exist at once (the last made is the current engine), so it
// steps its own physics world rather than the current one.
struct World {
    std::unique_ptr<engine::Engine> eng;
    engine::PhysicsWorld* physics = nullptr;
    std::vector<engine::Rigidbody2D*> creatures;

    World(int columns, int creatureCount, Blocks blocks = Blocks::Merged) {
        engine::EngineOptions o = BenchEngineOptions();
        o.fixedFrameTime = engine::Engine::kFixedDeltaTime;
        if (blocks == Blocks::BodyEach) {
            o.dataDir += "-body-each";
        }
        eng = std::make_unique<engine::Engine>(o);
        physics = engine::PhysicsWorld::Current();
        engine::GameObject* map = engine::CreateGameObject("map");
        for (int x = 0; x < columns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                engine::GameObject* block = engine::CreateGameObject("block", map);
                block->SetLocalPosition({static_cast<float>(x), static_cast<float>(-y), 0});
                auto* box = block->AddComponent<engine::BoxCollider2D>();
                box->SetSharesChunkBody(blocks == Blocks::Merged);
                box->SetMergesInChunk(blocks == Blocks::Merged);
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
        physics->FixedStep(kStep);
    }
};

// How raw Box2D holds the blocks: the engine's shapes (a rectangle per chunk, the terrain being
// solid), the engine's before merging (a fixture per block on chunk bodies), or a body per
// block (before chunk bodies).
enum class Layout { ChunkRectangles, FixturePerBlock, BodyPerBlock };

// The same blocks and creatures straight in Box2D, without components, contact reports or
// layers: the engine's gravity, and the friction and mass its colliders and rigid bodies have
// unless told otherwise, so that both worlds solve the same motion.
struct RawWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Body*> creatures;

    RawWorld(int columns, int creatureCount, Layout layout, const engine::PhysicsWorld& engine) {
        world.SetGravity(engine::ToB2(engine.gravity()));
        const engine::BoxCollider2D blockCollider;
        b2FixtureDef blockFixture;
        blockFixture.friction = blockCollider.friction();
        b2PolygonShape box;
        blockFixture.shape = &box;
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
                    world.CreateBody(&def)->CreateFixture(&blockFixture);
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
                    chunk.body->CreateFixture(&blockFixture);
                }
            }
        }
        if (layout == Layout::ChunkRectangles) {
            for (auto& [key, chunk] : chunks) {
                b2Vec2 half = 0.5f * (chunk.hi - chunk.lo) + b2Vec2(0.5f, 0.5f);
                box.SetAsBox(half.x, half.y,
                             0.5f * (chunk.lo + chunk.hi) - chunk.body->GetPosition(), 0.0f);
                chunk.body->CreateFixture(&blockFixture);
            }
        }
        engine::CapsuleCollider2D capsule;
        capsule.SetSize(kCreatureSize);
        engine::ShapeList shapes;
        capsule.BuildShapes({}, shapes);
        b2FixtureDef creatureFixture;
        creatureFixture.density = 1.0f;
        creatureFixture.friction = capsule.friction();
        const float mass = engine::Rigidbody2D().mass();
        for (int i = 0; i < creatureCount; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.position = b2Vec2(CreatureX(i), 1.5f);
            b2Body* body = world.CreateBody(&def);
            for (const auto& poly : shapes.polygons) {
                creatureFixture.shape = &poly;
                body->CreateFixture(&creatureFixture);
            }
            for (const auto& circle : shapes.circles) {
                creatureFixture.shape = &circle;
                body->CreateFixture(&creatureFixture);
            }
            b2MassData data;
            body->GetMassData(&data);
            data.I *= mass / data.mass;
            data.mass = mass;
            body->SetMassData(&data);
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

// One iteration steps all five worlds once; the counters are each one's mean step and the
// ratios, beside their budgets. The crowded world's counters carry its prefix.
void BM_PhysicsStepAgainstRawBox2D(benchmark::State& state, int creatures, const char* prefix) {
    const int columns = kColumns;
    World engineWorld(columns, creatures);
    World bodyEach(columns, creatures, Blocks::BodyEach);
    RawWorld sameShapes(columns, creatures, Layout::ChunkRectangles, *engineWorld.physics);
    RawWorld fixturePerBlock(columns, creatures, Layout::FixturePerBlock, *engineWorld.physics);
    RawWorld bodyPerBlock(columns, creatures, Layout::BodyPerBlock, *engineWorld.physics);
    double engineTime = 0, bodyEachTime = 0, sameShapesTime = 0, fixtureTime = 0, bodyTime = 0;
    for (auto _ : state) {
        engineTime += Seconds(engineWorld);
        bodyEachTime += Seconds(bodyEach);
        sameShapesTime += Seconds(sameShapes);
        fixtureTime += Seconds(fixturePerBlock);
        bodyTime += Seconds(bodyPerBlock);
    }
    double n = static_cast<double>(state.iterations());
    auto counter = [&state, prefix](const char* name, double value) {
        state.counters[std::string(prefix) + name] = value;
    };
    counter("engine_us", engineTime / n * 1e6);
    counter("engine_body_per_block_us", bodyEachTime / n * 1e6);
    counter("raw_same_shapes_us", sameShapesTime / n * 1e6);
    counter("raw_fixture_per_block_us", fixtureTime / n * 1e6);
    counter("raw_body_per_block_us", bodyTime / n * 1e6);
    counter("engine_over_engine_body_per_block", engineTime / bodyEachTime);
    counter("engine_over_raw_body_per_block", engineTime / bodyTime);
    counter("engine_over_raw", engineTime / sameShapesTime);
    if (creatures == kDefaultWorldCreatures) {
        counter("budget_engine_over_engine_body_per_block", 0.5);
    }
    counter("engine_proxies", static_cast<double>(engineWorld.physics->world().GetProxyCount()));
    counter("touching_pairs", static_cast<double>(engineWorld.physics->touchingPairCount()));
}
// Two seconds each: a step's share of the engine is a few microseconds, which half a second of a
// busy machine blurs.
BENCHMARK_CAPTURE(BM_PhysicsStepAgainstRawBox2D, DefaultWorld, kDefaultWorldCreatures, "")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_PhysicsStepAgainstRawBox2D, CrowdedWorld, kCrowdedWorldCreatures, "crowded_")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

void BM_FixedStepWithBlocksAndCreatures(benchmark::State& state) {
    World world(kColumns, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        world.eng->RunFrame();
    }
}
BENCHMARK(BM_FixedStepWithBlocksAndCreatures)
    ->Arg(0)
    ->Arg(kDefaultWorldCreatures)
    ->Arg(kCrowdedWorldCreatures)
    ->Unit(benchmark::kMicrosecond);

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
