/*
 * Picks the scene's main camera and converts between screen pixels and world units. Both
 * conversions and the view rectangle build on viewCentre() and pixelsPerUnit(), so they agree with
 * each other and follow the current screen size and view offset.
 */
#include "engine/render/Camera.hpp"

#include <vector>

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

namespace {
// Every camera of the scene, in the order they came to life: main() runs several times a frame,
// so it walks this short list instead of the whole scene.
std::vector<Ref<Camera>>& LiveCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
}  // namespace

void Camera::Awake() {
    LiveCameras().emplace_back(this);
}

Camera* Camera::main() {
    std::vector<Ref<Camera>>& cameras = LiveCameras();
    // Cameras do not sign off when destroyed; their dead Refs are dropped here, so Get() below has
    // a camera to return.
    std::erase_if(cameras, [](const Ref<Camera>& c) { return !c; });
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : cameras) {
        Camera* camera = ref.Get();
        if (!camera->isActiveAndEnabled()) {
            continue;
        }
        if (camera->gameObject()->name() == "Main Camera") {
            return camera;
        }
        if (first == nullptr) {
            first = camera;
        }
    }
    return first;
}

Vector2 Camera::viewCentre() const {
    return gameObject()->position().xy() + viewOffset;
}

float Camera::pixelsPerUnit() const {
    // The screen's height spans twice orthographicSize: 1080 pixels at size 5 give 108 pixels per
    // unit.
    return static_cast<float>(Screen::height()) / (2.0f * orthographicSize);
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    Vector2 centre{static_cast<float>(Screen::width()) * 0.5f,
                   static_cast<float>(Screen::height()) * 0.5f};
    // With a 1920 x 1080 screen, size 5 and the view at the origin, (1068, 540) lies 108 pixels
    // right of centre and gives (1, 0).
    return viewCentre() + (screen - centre) / pixelsPerUnit();
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    Vector2 centre{static_cast<float>(Screen::width()) * 0.5f,
                   static_cast<float>(Screen::height()) * 0.5f};
    return centre + (world - viewCentre()) * pixelsPerUnit();
}

Rect Camera::view() const {
    float ppu = pixelsPerUnit();
    float width = static_cast<float>(Screen::width()) / ppu;
    float height = static_cast<float>(Screen::height()) / ppu;
    Vector2 c = viewCentre();
    // The rectangle starts at its lower-left corner, half the view's size from the centre.
    return {c.x - width * 0.5f, c.y - height * 0.5f, width, height};
}

void Camera::Fields(FieldVisitor& v) {
    v.Field("orthographicSize", orthographicSize);
    v.Field("backgroundColor", backgroundColor);
}

}  // namespace engine
