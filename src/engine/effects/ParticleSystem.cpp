/*
 * Simulates and draws short-lived particles held in one vector. Play appends a burst, Update ages
 * and moves the particles and removes the expired ones, and Draw turns age into size and colour.
 * Starting velocity and lifetime are fixed when a particle is thrown, while gravity, sprite, sizes
 * and colours are read on use, so changing those affects particles already in flight.
 */
#include "engine/effects/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.hpp"

namespace engine {

ParticleSystem::ParticleSystem()
    : random_(static_cast<std::minstd_rand::result_type>(Engine::Current().options().seed)) {
    WantUpdate();
}

// uniform_real_distribution needs its bounds in order, so they are sorted first; a minSpeed above
// maxSpeed still gives a speed between the two.
float ParticleSystem::Pick(float low, float high) {
    return std::uniform_real_distribution<float>(std::min(low, high), std::max(low, high))(random_);
}

void ParticleSystem::Awake() {
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::Play() {
    const Vector2 origin = gameObject()->position().xy();
    const float life = std::max(lifetime, 0.0f);
    // Taking the smaller value keeps the unsigned subtraction from wrapping below zero. With 1,990
    // particles alive, room is 10 and a burst of 12 is cut to 10.
    const size_t room = kMaxParticles - std::min(kMaxParticles, particles_.size());
    const size_t count = std::min(static_cast<size_t>(std::max(burstCount, 0)), room);
    for (size_t i = 0; i < count; ++i) {
        // Half the spread falls on each side: angle 90 with spread 60 gives directions from 60 to
        // 120 degrees.
        float degrees = angle + Pick(-0.5f, 0.5f) * spread;
        float speed = Pick(minSpeed, maxSpeed);
        float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        particles_.push_back(
            {origin, {std::cos(radians) * speed, std::sin(radians) * speed}, 0.0f, life});
    }
}

void ParticleSystem::Stop() {
    particles_.clear();
}

void ParticleSystem::Update() {
    const float dt = Time::deltaTime();
    if (particles_.empty() || dt <= 0.0f) {
        return;
    }
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so this step already moves the particle at its new
        // speed.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleSystem::Draw(WorldPainter& painter) {
    if (particles_.empty() || sprite.empty()) {
        return;
    }
    const Vector2 spriteSize = painter.SpriteSize(sprite);
    const float across = std::max(spriteSize.x, spriteSize.y);
    if (across <= 0.0f) {
        return;
    }
    const Rect view = painter.view();
    for (const Particle& p : particles_) {
        // A zero lifetime would mean dividing by zero, so such a particle is drawn in its end
        // state until Update removes it.
        const float t = p.lifetime > 0.0f ? Clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        const float size = Lerp(startSize, endSize, t);
        const float half = size * 0.5f;
        if (!view.Overlaps({p.position.x - half, p.position.y - half, size, size})) {
            continue;
        }
        const Color color{Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t),
                          Lerp(startColor.b, endColor.b, t), Lerp(startColor.a, endColor.a, t)};
        // Makes the larger side of the sprite size units long and keeps its proportions: a 2 by 1
        // sprite at size 0.5 gets scale 0.25 and is drawn 0.5 by 0.25.
        const float scale = size / across;
        painter.DrawSprite(sprite, Affine2::TRS(p.position, 0.0f, {scale, scale}), color);
    }
}

void ParticleSystem::Fields(FieldVisitor& v) {
    WorldDrawable::Fields(v);
    v.Field("sprite", sprite);
    v.Field("burstCount", burstCount);
    v.Field("lifetime", lifetime);
    v.Field("minSpeed", minSpeed);
    v.Field("maxSpeed", maxSpeed);
    v.Field("angle", angle);
    v.Field("spread", spread);
    v.Field("gravity", gravity);
    v.Field("startSize", startSize);
    v.Field("endSize", endSize);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("playOnAwake", playOnAwake);
}

}  // namespace engine
