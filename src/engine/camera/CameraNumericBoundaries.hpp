// Keeps the camera's view between two heights: the view's top edge never above `topBoundary`,
// its bottom edge never below `bottomBoundary`. Each limit has its own switch. When the space
// between the limits is lower than the view, the view is centred between them.
#pragma once

#include "engine/camera/CameraExtension2D.hpp"

namespace engine {

class CameraNumericBoundaries : public CameraExtension2D {
  public:
    bool useTopBoundary = true;
    float topBoundary = 10.0f;
    bool useBottomBoundary = true;
    float bottomBoundary = -10.0f;

    Vector2 AdjustCentre(Vector2 centre, const Camera& camera) const override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
