/*
 * Clamps the height of the camera's centre so that the view's edges, half a view away, keep to the
 * limits, and leaves x alone.
 */
#include "engine/camera/CameraNumericBoundaries.hpp"

#include "engine/scene/Fields.hpp"

namespace engine {

Vector2 CameraNumericBoundaries::AdjustCentre(Vector2 centre, const Camera& camera) const {
    const float halfHeight = camera.view().height * 0.5f;
    // Otherwise both clamps below would apply and the bottom one would win. Limits 4 and -2 with a
    // view 10 high give 1 here, not 3.
    if (useTopBoundary && useBottomBoundary && topBoundary - bottomBoundary < 2.0f * halfHeight) {
        centre.y = (topBoundary + bottomBoundary) * 0.5f;
        return centre;
    }
    if (useTopBoundary && centre.y + halfHeight > topBoundary) {
        centre.y = topBoundary - halfHeight;
    }
    if (useBottomBoundary && centre.y - halfHeight < bottomBoundary) {
        centre.y = bottomBoundary + halfHeight;
    }
    return centre;
}

void CameraNumericBoundaries::Fields(FieldVisitor& v) {
    v.Field("useTopBoundary", useTopBoundary);
    v.Field("topBoundary", topBoundary);
    v.Field("useBottomBoundary", useBottomBoundary);
    v.Field("bottomBoundary", bottomBoundary);
}

}  // namespace engine
