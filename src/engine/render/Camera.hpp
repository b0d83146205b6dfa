// The orthographic camera. Its object's position is the centre of the view; the view is
// `orthographicSize` world units from the centre to the top edge and as wide as the screen's
// aspect allows. Screen points are pixels with the origin at the lower-left corner.
#pragma once

#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Camera : public Component {
  public:
    float orthographicSize = 7.0f;
    Color backgroundColor{0.53f, 0.76f, 0.92f, 1.0f};
    // Moves the view off the object's position (a screen shake) without moving the object
    // that the camera controller drives; conversions follow the view, so taps hit what is seen.
    Vector2 viewOffset{};

    // The enabled camera on an active object named "Main Camera", else the first enabled one.
    static Camera* main();

    Vector2 ScreenToWorldPoint(Vector2 screen) const;
    Vector2 WorldToScreenPoint(Vector2 world) const;
    // Screen pixels per world unit at the current screen size.
    float pixelsPerUnit() const;
    Rect view() const;
    Vector2 viewCentre() const;

    void Awake() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
