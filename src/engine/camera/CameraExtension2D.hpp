// An extension of the 2D camera controller: a component on the camera's object that gets the
// last word on where the camera goes. The controller asks every enabled extension, in component
// order, after following and smoothing and after an instant move, so an extension's rule holds
// whenever a frame ends.
#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class CameraExtension2D : public Component {
  public:
    // The camera centre to use instead of `centre`, for a view of `camera`'s size.
    virtual Vector2 AdjustCentre(Vector2 centre, const Camera& camera) const = 0;
};

}  // namespace engine
