// A short shake of the main camera's view, strongest beside a blast and gone beyond `kRange`
// units. It moves only the view (the camera's view offset), never the camera object, so the
// camera controller's following is untouched; the shake fades out over `kDuration` seconds of
// game time and stands still with the game while it is paused.
#pragma once

#include <random>

#include "engine/core/Math.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/Component.hpp"

class ScreenShake : public engine::Component {
  public:
    static constexpr float kDuration = 0.4f;
    // View offset at the start of a shake beside the blast, in world units.
    static constexpr float kMaxAmplitude = 0.35f;
    static constexpr float kRange = 14.0f;

    ScreenShake();

    // A blast at `at`, felt by the main camera according to its distance.
    static void Blast(engine::Vector3 at);
    // Shakes from `amplitude` (a stronger shake in progress is kept).
    void Shake(float amplitude);
    float amplitude() const { return amplitude_; }

    void Update() override;
    void OnDisable() override;

  private:
    float amplitude_ = 0.0f;
    float timeLeft_ = 0.0f;
    // Its own draws: a shake never moves the ones that decide play.
    std::minstd_rand random_;
};
