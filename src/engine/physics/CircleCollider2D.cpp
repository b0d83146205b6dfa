/*
 * Turns the radius and the collider's offset into one circle in the body's frame.
 */
#include "engine/physics/CircleCollider2D.hpp"

#include <algorithm>

#include "engine/physics/ShapeList.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    if (radius != radius_) {
        radius_ = radius;
        ShapeChanged();
    }
}

void CircleCollider2D::BuildShapes(const Affine2& toBody, ShapeList& out) const {
    Vector2 scale = AxisScale(toBody);
    // Axis scales of 2 and 3 turn a radius of 0.5 into 1.5, not 1.0.
    out.AddCircle(toBody.Apply(offset()), radius_ * std::max(scale.x, scale.y));
}

void CircleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v.Field("radius", radius_);
}

}  // namespace engine
