// Cost of a frame full of moving figures: every skin walking under its animator, plus blasts of
// particles in flight, as a busy sandbox night shows them.
#include <benchmark/benchmark.h>

#include "BenchEngine.hpp"

#include <filesystem>

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/effects/ParticleSystem.hpp"

namespace {

void BM_FrameWithAnimatedFiguresAndBlasts(benchmark::State& state) {
    engine::Engine eng(BenchEngineOptions());
    engine::GameObject* skin = eng.templates().Get("templates/skins/Skin_00_Pip");
    engine::GameObject* blast = eng.templates().Get("templates/effects/BlockBlast");
    const int figures = static_cast<int>(state.range(0));
    for (int i = 0; i < figures; ++i) {
        auto* animator = engine::Instantiate(skin)->GetComponent<engine::Animator>();
        animator->SetInteger("State", 1);
    }
    std::vector<engine::ParticleSystem*> blasts;
    for (int i = 0; i < 10; ++i) {
        blasts.push_back(engine::Instantiate(blast)->GetComponent<engine::ParticleSystem>());
    }
    long frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) {
            for (engine::ParticleSystem* ps : blasts) {
                ps->Play();
            }
        }
        eng.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * figures);
}
BENCHMARK(BM_FrameWithAnimatedFiguresAndBlasts)->Arg(20)->Arg(200);

}  // namespace
