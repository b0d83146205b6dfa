/*
 * Turns a list of weighted targets into one camera position per step. Move drops dead targets,
 * ages the rest, takes the weighted mean from Goal, eases towards it, then sends the result
 * through ApplyExtensions to PlaceCentre. An instant move enters at ApplyExtensions. The object's
 * own position is the only record of where the camera is, so each step starts from the place the
 * extensions last allowed.
 */
#include "engine/camera/CameraController2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/camera/CameraExtension2D.hpp"
#include "engine/camera/CameraModule.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {
namespace {

// The gap to the goal shrinks by exp(-dt / smoothness), so two half steps end where one whole step
// does. With smoothness 0.15 and dt 0.15, a gap of 10 becomes about 3.68.
float EaseTowards(float current, float goal, float smoothness, float dt) {
    // Zero would divide by zero below, and a negative value would make the gap grow.
    if (smoothness <= 0.0f) {
        return goal;
    }
    return goal + (current - goal) * std::exp(-dt / smoothness);
}

}  // namespace

void CameraController2D::Awake() {
    if (CameraModule* module = Engine::Current().GetModule<CameraModule>()) {
        module->Add(this);
    }
}

void CameraController2D::AddCameraTarget(GameObject* target, float horizontalInfluence,
                                         float verticalInfluence, float blendInTime,
                                         Vector2 offset) {
    if (!target) {
        return;
    }
    // Adding a target again replaces its entry, so it never counts twice; its age restarts at 0.
    RemoveCameraTarget(target);
    cameraTargets_.push_back(
        {target, horizontalInfluence, verticalInfluence, blendInTime, offset, 0.0f});
}

void CameraController2D::RemoveCameraTarget(GameObject* target) {
    std::erase_if(cameraTargets_, [target](const CameraTarget& t) { return t.target == target; });
}

Vector2 CameraController2D::Goal(Vector2 current) const {
    float weightX = 0.0f;
    float weightY = 0.0f;
    Vector2 sum;
    for (const CameraTarget& t : cameraTargets_) {
        GameObject* go = t.target.Get();
        if (!go) {
            continue;
        }
        Vector2 p = go->position().xy() + t.offset;
        // The axes are weighted apart: fully blended targets at x 0 and 10 with horizontal
        // influences 1 and 3 give 30 / 4 = 7.5.
        float wx = t.horizontalInfluence * t.blend();
        float wy = t.verticalInfluence * t.blend();
        sum.x += p.x * wx;
        sum.y += p.y * wy;
        weightX += wx;
        weightY += wy;
    }
    Vector2 goal = current;
    // No weight on an axis, as with an empty list, keeps `current` and avoids dividing by zero.
    if (followHorizontal && weightX > 0.0f) {
        goal.x = sum.x / weightX;
    }
    if (followVertical && weightY > 0.0f) {
        goal.y = sum.y / weightY;
    }
    return goal;
}

void CameraController2D::Move(float deltaTime) {
    std::erase_if(cameraTargets_, [](const CameraTarget& t) { return !t.target; });
    // Ageing comes before Goal, so a target with blend-in time 0.5 already has a share of 0.2
    // after a first step of 0.1.
    for (CameraTarget& t : cameraTargets_) {
        t.age += deltaTime;
    }
    Vector2 current = gameObject()->position().xy();
    Vector2 goal = Goal(current);
    Vector2 next{EaseTowards(current.x, goal.x, horizontalFollowSmoothness, deltaTime),
                 EaseTowards(current.y, goal.y, verticalFollowSmoothness, deltaTime)};
    PlaceCentre(ApplyExtensions(next));
}

void CameraController2D::MoveCameraInstantlyToPosition(Vector2 position) {
    PlaceCentre(ApplyExtensions(position));
}

Vector2 CameraController2D::ApplyExtensions(Vector2 centre) const {
    // Without a Camera there is no view to measure, so the extensions are skipped.
    const Camera* camera = gameObject()->GetComponent<Camera>();
    if (!camera) {
        return centre;
    }
    for (CameraExtension2D* extension : gameObject()->GetComponents<CameraExtension2D>()) {
        if (extension->enabled()) {
            // Each extension gets the previous one's result, so the last enabled one wins a
            // conflict.
            centre = extension->AdjustCentre(centre, *camera);
        }
    }
    return centre;
}

void CameraController2D::PlaceCentre(Vector2 centre) {
    GameObject* go = gameObject();
    Vector3 p = go->position();
    if (p.x != centre.x || p.y != centre.y) {
        go->SetPosition({centre.x, centre.y, p.z});
    }
}

void CameraController2D::Fields(FieldVisitor& v) {
    v.Field("followHorizontal", followHorizontal);
    v.Field("followVertical", followVertical);
    v.Field("horizontalFollowSmoothness", horizontalFollowSmoothness);
    v.Field("verticalFollowSmoothness", verticalFollowSmoothness);
}

}  // namespace engine
