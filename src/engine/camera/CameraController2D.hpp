// Moves its object's camera after everything else has moved in a frame (the Late phase): the
// camera heads for the weighted centre of its follow targets, eased per axis, and then its
// extensions (limits) have the last word. Targets are weak: a destroyed target simply stops
// counting. The camera keeps its own z.
//
// Each target weighs in with its horizontal and vertical influence (0 ignores it on that axis);
// a target added with a blend-in time starts with no weight and reaches its full influence
// after that many seconds, so a second target joining does not jerk the view. Smoothness is the
// time constant of the easing in seconds (0 snaps onto the goal every frame); easing depends on
// scaled time only, so the view settles the same way at any frame rate and halts with the game.
#pragma once

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Camera;

struct CameraTarget {
    Ref<GameObject> target;
    float horizontalInfluence = 1.0f;
    float verticalInfluence = 1.0f;
    float blendInTime = 0.0f;
    Vector2 offset;
    float age = 0.0f;

    // The share of its influence the target has reached.
    float blend() const { return blendInTime > 0.0f ? Clamp(age / blendInTime, 0.0f, 1.0f) : 1.0f; }
};

class CameraController2D : public Component {
  public:
    bool followHorizontal = true;
    bool followVertical = true;
    float horizontalFollowSmoothness = 0.15f;
    float verticalFollowSmoothness = 0.15f;

    void AddCameraTarget(GameObject* target, float horizontalInfluence = 1.0f,
                         float verticalInfluence = 1.0f, float blendInTime = 0.0f,
                         Vector2 offset = {});
    void RemoveCameraTarget(GameObject* target);
    void RemoveAllCameraTargets() { cameraTargets_.clear(); }
    const std::vector<CameraTarget>& cameraTargets() const { return cameraTargets_; }

    // Puts the camera centre on `position` now, without easing (its extensions still apply).
    void MoveCameraInstantlyToPosition(Vector2 position);

    // One Late step of `deltaTime` seconds of scaled time; the camera module calls it.
    void Move(float deltaTime);

    void Awake() override;
    void Fields(FieldVisitor& v) override;

  private:
    // Where the targets want the centre; an axis without weight keeps `current`.
    Vector2 Goal(Vector2 current) const;
    Vector2 ApplyExtensions(Vector2 centre) const;
    void PlaceCentre(Vector2 centre);

    std::vector<CameraTarget> cameraTargets_;
};

}  // namespace engine
