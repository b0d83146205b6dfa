/*
 * Throws bursts of particles and checks their number, motion, fading and drawing over counted
 * frames of 1/60 s. Play adds a burst at the emitter's position, frames age and move the particles
 * in game time, and Draw hands the living ones to a painter. A recording painter stands in for the
 * screen, so the tests can read the transform and colour of each drawn sprite. The last test
 * checks the effect templates that ship as data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineComponents.hpp"
#include "engine/core/Random.hpp"
#include "engine/effects/ParticleSystem.hpp"
#include "support/EngineFixture.hpp"

using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector2;

namespace {

// Records what a system paints; every sprite is half a unit square.
class RecordingPainter : public engine::WorldPainter {
  public:
    // What one DrawSprite call received, without the sprite's name.
    struct Call {
        engine::Affine2 transform;
        engine::Color color;
    };
    void DrawSprite(std::string_view, const engine::Affine2& transform,
                    engine::Color color) override {
        calls.push_back({transform, color});
    }
    // An empty size is how this painter says that it lacks a sprite; only "spark" is known.
    Vector2 SpriteSize(std::string_view sprite) const override {
        return sprite == "spark" ? Vector2{0.5f, 0.5f} : Vector2{};
    }
    engine::Rect view() const override { return viewRect; }
    void DrawShade(int, int, int, int, const uint8_t*) override {}

    // Wide enough to hold the bursts thrown near the origin. A test narrows it to check what lies
    // out of view.
    engine::Rect viewRect{-100.0f, -100.0f, 200.0f, 200.0f};
    std::vector<Call> calls;
};

}  // namespace

class ParticleSystemTest : public EngineFixture {
  protected:
    // Returns a system that is set up but not yet playing, so a test can change its fields before
    // Play throws the burst.
    ParticleSystem* MakeBlast(Vector2 at) {
        GameObject* go = engine::CreateGameObject("Blast");
        go->SetPosition({at.x, at.y, 0.0f});
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->sprite = "spark";
        ps->burstCount = 20;
        ps->lifetime = 1.0f;
        ps->minSpeed = 2.0f;
        ps->maxSpeed = 4.0f;
        ps->gravity = 10.0f;
        return ps;
    }
};

TEST_F(ParticleSystemTest, ABurstThrowsItsCountWithinTheSpeedRangeAndDiesAfterItsLifetime) {
    ParticleSystem* ps = MakeBlast({3.0f, 4.0f});
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    ASSERT_EQ(ps->particles().size(), 20u);
    EXPECT_TRUE(ps->isPlaying());
    for (const engine::Particle& p : ps->particles()) {
        EXPECT_EQ(p.position, (Vector2{3.0f, 4.0f}));
        EXPECT_GE(p.velocity.Length(), 2.0f - 1e-4f);
        EXPECT_LE(p.velocity.Length(), 4.0f + 1e-4f);
    }
    // Particles stay in the world where they were thrown, whatever the emitter does next.
    ps->gameObject()->SetPosition({-500.0f, -500.0f, 0.0f});
    // Half of the 1 s lifetime. The fastest particle has flown 4 * 0.5 = 2 units and fallen about
    // 1.25, so it lies within 4 units of its start, while the emitter is hundreds of units away.
    Frames(30);
    EXPECT_EQ(ps->particles().size(), 20u);
    for (const engine::Particle& p : ps->particles()) {
        EXPECT_LT((p.position - Vector2{3.0f, 4.0f}).Length(), 4.0f);
    }
    // A second blast adds to the first.
    ps->Play();
    EXPECT_EQ(ps->particles().size(), 40u);
    // The first burst is now 61 frames old, just over its 1 s, and is gone; the second has lived
    // 31. The next 30 frames end that one as well.
    Frames(31);
    EXPECT_EQ(ps->particles().size(), 20u);
    Frames(30);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesFallUnderGravityAndStandStillWithTheGame) {
    ParticleSystem* ps = MakeBlast({0.0f, 0.0f});
    // Equal limits take the chance out of the speed, so the path can be worked out exactly.
    ps->minSpeed = ps->maxSpeed = 3.0f;
    ps->angle = 0.0f;
    ps->spread = 0.0f;  // straight to the right
    ps->burstCount = 1;
    ps->Play();
    Frames(30);
    // A copy, not a reference, so that it still holds the old position when it is compared after
    // the frozen frames.
    const engine::Particle p = ps->particles().front();
    EXPECT_NEAR(p.velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -5.0f, 1e-3f);
    EXPECT_NEAR(p.position.x, 1.5f, 1e-3f);
    // After 0.5 s the exact fall is 0.5 * 10 * 0.25 = 1.25. Adding gravity in steps of 1/60 s can
    // miss that by about 0.04, hence the wider tolerance.
    EXPECT_NEAR(p.position.y, -0.5f * 10.0f * 0.25f, 0.05f);

    eng->SetTimeScale(0.0f);
    // 2 s of frames, twice the particle's life. It neither moves nor ages while the time scale is
    // 0.
    Frames(120);
    EXPECT_EQ(ps->particles().front().position, p.position);
    EXPECT_TRUE(ps->isPlaying());

    eng->SetTimeScale(1.0f);
    ps->Stop();
    // Stop takes effect at once, although the particle had half its life left.
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, TheRunsSeedThrowsTheSameBurstAndDebrisLeavesTheGamesDrawsAlone) {
    // Builds a new engine for each seed and returns the velocities by value, because the next call
    // destroys the engine and the particles with it.
    auto burst = [this](uint64_t seed) {
        eng.reset();
        engine::EngineOptions options;
        options.assetsDir = BLOCKFIELD_SOURCE_ASSETS;
        options.dataDir = dataDir;
        options.seed = seed;
        eng = std::make_unique<engine::Engine>(options);
        ParticleSystem* ps = MakeBlast({0.0f, 0.0f});
        ps->Play();
        std::vector<Vector2> velocities;
        for (const engine::Particle& p : ps->particles()) {
            velocities.push_back(p.velocity);
        }
        return velocities;
    };
    EXPECT_EQ(burst(11), burst(11));
    EXPECT_NE(burst(11), burst(12));

    // A drop drawn after a blast is the drop it would have been without the debris.
    engine::Random::InitState(5);
    float undisturbed = engine::Random::Value();
    engine::Random::InitState(5);
    // Comes between the reseeding and the draw. If the burst took its numbers from Random's own
    // sequence, the next Value would be a later one and differ.
    MakeBlast({0.0f, 0.0f})->Play();
    EXPECT_EQ(engine::Random::Value(), undisturbed);
}

TEST_F(ParticleSystemTest, SizeAndColourGoFromStartToEndOverALife) {
    ParticleSystem* ps = MakeBlast({0.0f, 0.0f});
    ps->burstCount = 1;
    ps->startSize = 1.0f;
    ps->endSize = 0.0f;
    ps->startColor = {1.0f, 0.0f, 0.0f, 1.0f};
    ps->endColor = {0.0f, 0.0f, 1.0f, 0.0f};
    ps->Play();
    RecordingPainter painter;
    ps->Draw(painter);
    ASSERT_EQ(painter.calls.size(), 1u);
    // A one-unit particle from a half-unit sprite is drawn at twice its size.
    EXPECT_FLOAT_EQ(painter.calls[0].transform.a, 2.0f);
    EXPECT_EQ(painter.calls[0].color, ps->startColor);

    // 0.25 s of a 1 s life. The size has gone from 1 to 0.75, and over a sprite of 0.5 that is a
    // scale of 1.5. Red has fallen to 0.75, blue risen to 0.25 and alpha fallen to 0.75.
    Frames(15);  // a quarter of its life
    painter.calls.clear();
    ps->Draw(painter);
    ASSERT_EQ(painter.calls.size(), 1u);
    EXPECT_NEAR(painter.calls[0].transform.a, 1.5f, 1e-3f);
    EXPECT_NEAR(painter.calls[0].transform.d, 1.5f, 1e-3f);
    EXPECT_NEAR(painter.calls[0].color.r, 0.75f, 1e-3f);
    EXPECT_NEAR(painter.calls[0].color.b, 0.25f, 1e-3f);
    EXPECT_NEAR(painter.calls[0].color.a, 0.75f, 1e-3f);
    Vector2 at = ps->particles().front().position;
    EXPECT_FLOAT_EQ(painter.calls[0].transform.tx, at.x);
    EXPECT_FLOAT_EQ(painter.calls[0].transform.ty, at.y);

    // Outside the camera's view, or with a sprite the atlas lacks, nothing is painted.
    painter.calls.clear();
    // The particle is still within a few units of the origin, far from a view that begins at 50,
    // 50.
    painter.viewRect = {50.0f, 50.0f, 10.0f, 10.0f};
    ps->Draw(painter);
    // The wide view is put back first, so the second Draw can be empty only because of the unknown
    // sprite.
    painter.viewRect = {-100.0f, -100.0f, 200.0f, 200.0f};
    ps->sprite = "nothing";
    ps->Draw(painter);
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(ParticleSystemTest, BlastTemplatesDefineTheirEffectsInData) {
    // The templates name their components in data, so the types have to be registered before one
    // is loaded.
    engine::RegisterEngineComponents();
    struct Case {
        const char* path;
        size_t count;
        bool rises;
    };
    const Case cases[] = {
        {"templates/effects/BlockBlast", 24u, false},
        {"templates/effects/CreatureBlast", 16u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GameObject* original = eng->templates().Get(c.path);
        ASSERT_NE(original, nullptr);
        // Plays on a copy placed in the scene, which leaves the loaded template as it was.
        auto* ps = engine::Instantiate(original, nullptr, {2.0f, 1.0f, 0.0f})
                       ->GetComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->sortingLayerName, "Effect");
        EXPECT_FALSE(ps->isPlaying());
        ps->Play();
        EXPECT_EQ(ps->particles().size(), c.count);
        // Gravity pulls down when positive, so an effect that rises is one with a negative value.
        EXPECT_EQ(ps->gravity < 0.0f, c.rises);
        EXPECT_LT(ps->endColor.a, ps->startColor.a);
    }
}
