/*
 * Shakes the main camera with a random view offset that fades evenly to nothing, weaker the
 * farther away the blast is. Blast adds the component to the camera on first use and hands the
 * strength to Shake; Update then uses up the remaining time frame by frame.
 */
#include "game/world/ScreenShake.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"

ScreenShake::ScreenShake()
    : random_(
          static_cast<std::minstd_rand::result_type>(engine::Engine::Current().options().seed)) {
    WantUpdate();
}

void ScreenShake::Blast(engine::Vector3 at) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        return;
    }
    engine::Vector3 eye = camera->gameObject()->position();
    float distance = engine::Vector2{at.x - eye.x, at.y - eye.y}.Length();
    float strength = 1.0f - distance / kRange;
    if (strength <= 0.0f) {
        return;
    }
    ScreenShake* shake = camera->gameObject()->GetComponent<ScreenShake>();
    if (!shake) {
        shake = camera->gameObject()->AddComponent<ScreenShake>();
    }
    shake->Shake(kMaxAmplitude * strength);
}

// A new shake takes over only if it is at least as strong as what the running one has faded to:
// from amplitude 1 with half the time left, 0.4 is ignored and 0.6 restarts it.
void ScreenShake::Shake(float amplitude) {
    float now = timeLeft_ > 0.0f ? amplitude_ * timeLeft_ / kDuration : 0.0f;
    if (amplitude >= now) {
        amplitude_ = amplitude;
        timeLeft_ = kDuration;
    }
}

void ScreenShake::Update() {
    engine::Camera* camera = gameObject()->GetComponent<engine::Camera>();
    if (!camera || timeLeft_ <= 0.0f) {
        return;
    }
    timeLeft_ = std::max(0.0f, timeLeft_ - engine::Time::deltaTime());
    float reach = amplitude_ * timeLeft_ / kDuration;
    std::uniform_real_distribution<float> jolt(-reach, reach);
    // The final step writes a zero offset, otherwise the view would stay displaced.
    camera->viewOffset =
        timeLeft_ > 0.0f ? engine::Vector2{jolt(random_), jolt(random_)} : engine::Vector2{};
}

void ScreenShake::OnDisable() {
    timeLeft_ = 0.0f;
    if (engine::Camera* camera = gameObject()->GetComponent<engine::Camera>()) {
        camera->viewOffset = {};
    }
}
