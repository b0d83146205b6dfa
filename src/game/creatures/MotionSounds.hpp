// The sounds of the player's body: a footstep every stride while it runs on the ground, a jump
// when it kicks off and a thud when it comes down from a real fall (a hop does not thud). Fed
// once per physics step with what the movement step saw and did.
#pragma once

#include "engine/core/Math.hpp"

class MotionSounds {
  public:
    // A rise of the vertical speed by more than this within one step is a jump.
    static constexpr float kJumpKick = 1.0f;
    static constexpr float kStrideLength = 1.2f;
    // Slower than this sideways is standing, not walking.
    static constexpr float kWalkSpeed = 0.5f;
    // Falls that reached this downward speed end in a thud.
    static constexpr float kLandingSpeed = 5.0f;

    void Step(engine::Vector3 position, engine::Vector2 velocity, bool grounded, bool jumped);

  private:
    float stride_ = 0.0f;
    float fallSpeed_ = 0.0f;
    bool wasGrounded_ = true;
};
