// Burst particle effects for blasts (a block or a creature bursting). Play() throws out
// `burstCount` particles from the system's world position, each in a random direction within
// `spread` degrees around `angle` (90 is straight up) at a random speed in [minSpeed, maxSpeed];
// they fall with `gravity` (units/s², downwards) and live `lifetime` seconds, going from the
// start to the end size (world units across the sprite's larger side) and colour.
//
// Particles live in world space: the system's object may move or go back to its pool right after
// the blast without dragging the debris along. Draws come from the system's own generator, seeded
// from the run's seed: a seeded run bursts the same way every time, and debris never shifts the
// draws that decide play (drops, spawns). Time is scaled game time.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Drawable.hpp"

namespace engine {

struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem : public WorldDrawable {
  public:
    static constexpr size_t kMaxParticles = 2000;

    std::string sprite;
    int burstCount = 12;
    float lifetime = 0.6f;
    float minSpeed = 2.0f;
    float maxSpeed = 5.0f;
    float angle = 90.0f;
    float spread = 360.0f;
    float gravity = 9.81f;
    float startSize = 0.25f;
    float endSize = 0.05f;
    Color startColor;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool playOnAwake = false;

    ParticleSystem();

    // Adds one burst; a system already playing keeps its older particles.
    void Play();
    // Removes every particle at once.
    void Stop();
    bool isPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void Update() override;
    void Draw(WorldPainter& painter) override;
    void Fields(FieldVisitor& v) override;

  private:
    float Pick(float low, float high);

    std::vector<Particle> particles_;
    std::minstd_rand random_;
};

}  // namespace engine
