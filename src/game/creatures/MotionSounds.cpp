/*
 * Turns the readings of each physics step into sounds, remembering distance walked, peak fall
 * speed and the last ground state between calls.
 */
#include "game/creatures/MotionSounds.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "game/core/GameSound.hpp"

void MotionSounds::Step(engine::Vector3 position, engine::Vector2 velocity, bool grounded,
                        bool jumped) {
    if (jumped) {
        GameSound::PlayAt("jump", position);
    }
    // This test must precede the two assignments below, which overwrite the fall it judges.
    if (grounded && !wasGrounded_ && fallSpeed_ >= kLandingSpeed) {
        GameSound::PlayAt("land", position);
    }
    fallSpeed_ = grounded ? 0.0f : std::max(fallSpeed_, -velocity.y);
    wasGrounded_ = grounded;

    float speed = std::fabs(velocity.x);
    if (!grounded || speed < kWalkSpeed) {
        // The first step after a stop comes half a stride in, not at once.
        stride_ = kStrideLength * 0.5f;
        return;
    }
    stride_ += speed * engine::Time::fixedDeltaTime();
    if (stride_ >= kStrideLength) {
        // The overshoot counts towards the next stride: 1.25 leaves 0.05.
        stride_ -= kStrideLength;
        GameSound::PlayAt("step", position);
    }
}
