/*
 * Hands Box2D the collider's rectangle as one four-cornered polygon, and reports a changed shape
 * only when the size really differs.
 */
#include "engine/physics/BoxCollider2D.hpp"

#include "engine/physics/ShapeList.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    if (!(size == size_)) {
        size_ = size;
        ShapeChanged();
    }
}

void BoxCollider2D::BuildShapes(const Affine2& toBody, ShapeList& out) const {
    Vector2 h = size_ * 0.5f;
    Vector2 o = offset();
    // Each corner is transformed by itself, so rotation and skew carry over. In local space they
    // run counter-clockwise from the lower left.
    b2Vec2 corners[4] = {
        ToB2(toBody.Apply({o.x - h.x, o.y - h.y})), ToB2(toBody.Apply({o.x + h.x, o.y - h.y})),
        ToB2(toBody.Apply({o.x + h.x, o.y + h.y})), ToB2(toBody.Apply({o.x - h.x, o.y + h.y}))};
    out.AddPolygon(corners, 4);
}

void BoxCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v.Field("size", size_);
}

}  // namespace engine
