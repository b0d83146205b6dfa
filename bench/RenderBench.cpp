// Cost of drawing a frame of terrain into the offscreen target: 2000 blocks in a wide strip,
// with the camera over part of it (the rest is culled) or zoomed out over all of it, and the
// cost of a screen pass of cached text labels.
#include <benchmark/benchmark.h>

#include "BenchEngine.hpp"

#include <filesystem>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {

class Labels : public engine::ScreenDrawable {
  public:
    void DrawScreen(engine::UiPainter& painter) override {
        for (int i = 0; i < 40; ++i) {
            float x = static_cast<float>(i % 8) * 150.0f;
            float y = static_cast<float>(i / 8) * 40.0f;
            painter.DrawImage("UISprite", {x, y, 140.0f, 34.0f}, {0.1f, 0.1f, 0.1f, 0.6f}, 1.0f);
            painter.DrawText(i % 2 ? "背包" : "金币 120", 20, {}, engine::TextAnchor::MiddleCenter,
                             {x, y, 140.0f, 34.0f});
        }
    }
};

struct Stage {
    std::unique_ptr<engine::Engine> engine;
    engine::Renderer* renderer = nullptr;
    engine::Camera* camera = nullptr;
};

Stage MakeTerrain(int blocks) {
    Stage s;
    s.engine = std::make_unique<engine::Engine>(BenchEngineOptions());
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(*s.engine, error);
    if (!renderer) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    s.renderer = s.engine->AddModule(std::move(renderer));
    auto* cameraObject = engine::CreateGameObject("Main Camera");
    s.camera = cameraObject->AddComponent<engine::Camera>();
    const char* kinds[] = {"Block_0", "Block_1", "Block_4", "Block_5"};
    auto* map = engine::CreateGameObject("Map");
    const int columns = 100;
    for (int i = 0; i < blocks; ++i) {
        auto* block = engine::CreateGameObject("Block", map);
        block->SetLocalPosition(
            {static_cast<float>(i % columns - columns / 2), static_cast<float>(-i / columns), 0});
        auto* sprite = block->AddComponent<engine::SpriteRenderer>();
        sprite->sortingLayerName = "Block";
        sprite->SetSprite(kinds[(i / columns) % 4]);
    }
    return s;
}

void BM_DrawTerrain(benchmark::State& state) {
    Stage s = MakeTerrain(2000);
    // 7 units from the centre to the top shows about a fifth of the strip; 50 shows all of it.
    s.camera->orthographicSize = static_cast<float>(state.range(0));
    s.camera->gameObject()->SetLocalPosition({0.0f, -8.0f, -10.0f});
    for (auto _ : state) {
        s.renderer->DrawFrame();
    }
    state.counters["drawn"] = s.renderer->stats().spritesDrawn;
    state.counters["culled"] = s.renderer->stats().spritesCulled;
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_DrawTerrain)->Arg(7)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_DrawCachedLabels(benchmark::State& state) {
    Stage s = MakeTerrain(0);
    engine::CreateGameObject("Canvas")->AddComponent<Labels>();
    s.renderer->DrawFrame();
    long rendered = s.renderer->text().renderCount();
    for (auto _ : state) {
        s.renderer->DrawFrame();
    }
    state.counters["strings rendered after the first frame"] =
        static_cast<double>(s.renderer->text().renderCount() - rendered);
}
BENCHMARK(BM_DrawCachedLabels)->Unit(benchmark::kMillisecond);

}  // namespace
