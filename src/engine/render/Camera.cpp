#include "engine/render/Camera.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* camera : Engine::Current().scene().FindObjectsOfType<Camera>()) {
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

float Camera::pixelsPerUnit() const {
    return static_cast<float>(Screen::height()) / (2.0f * orthographicSize);
}

Vector2 Camera::ScreenToWorldPoint(Vector2 screen) const {
    Vector2 centre{static_cast<float>(Screen::width()) * 0.5f,
                   static_cast<float>(Screen::height()) * 0.5f};
    return gameObject()->position().xy() + (screen - centre) / pixelsPerUnit();
}

Vector2 Camera::WorldToScreenPoint(Vector2 world) const {
    Vector2 centre{static_cast<float>(Screen::width()) * 0.5f,
                   static_cast<float>(Screen::height()) * 0.5f};
    return centre + (world - gameObject()->position().xy()) * pixelsPerUnit();
}

Rect Camera::view() const {
    float ppu = pixelsPerUnit();
    float width = static_cast<float>(Screen::width()) / ppu;
    float height = static_cast<float>(Screen::height()) / ppu;
    Vector2 c = gameObject()->position().xy();
    return {c.x - width * 0.5f, c.y - height * 0.5f, width, height};
}

void Camera::Fields(FieldVisitor& v) {
    v.Field("orthographicSize", orthographicSize);
    v.Field("backgroundColor", backgroundColor);
}

}  // namespace engine
