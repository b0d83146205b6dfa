#include "engine/physics/CapsuleCollider2D.hpp"

#include <array>
#include <string_view>

#include "engine/physics/ShapeList.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {
namespace {

constexpr std::array<std::string_view, 2> kDirectionNames{"Vertical", "Horizontal"};

}  // namespace

void CapsuleCollider2D::SetSize(Vector2 size) {
    if (!(size == size_)) {
        size_ = size;
        ShapeChanged();
    }
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
    if (direction != direction_) {
        direction_ = direction;
        ShapeChanged();
    }
}

void CapsuleCollider2D::BuildShapes(const Affine2& toBody, ShapeList& out) const {
    // Work in world-sized units along the capsule's own axes: `along` runs between the two
    // round ends, `across` is the width. Mirroring flips an axis, which a symmetric capsule
    // does not notice; only its centre moves.
    Vector2 scale = AxisScale(toBody);
    bool vertical = direction_ == CapsuleDirection2D::Vertical;
    Vector2 xAxis = scale.x > 0.0f ? Vector2{toBody.a, toBody.b} / scale.x : Vector2{1, 0};
    Vector2 yAxis = scale.y > 0.0f ? Vector2{toBody.c, toBody.d} / scale.y : Vector2{0, 1};
    Vector2 along = vertical ? yAxis : xAxis;
    Vector2 across = vertical ? xAxis : yAxis;
    float length = vertical ? size_.y * scale.y : size_.x * scale.x;
    float width = vertical ? size_.x * scale.x : size_.y * scale.y;
    Vector2 center = toBody.Apply(offset());

    float radius = width * 0.5f;
    float half = length * 0.5f - radius;  // from the centre to each end circle's centre
    if (half <= b2_linearSlop) {
        // Not longer than wide: a circle.
        out.AddCircle(center, std::max(length, width) * 0.5f);
        return;
    }
    out.AddCircle(center + along * half, radius);
    out.AddCircle(center - along * half, radius);
    float side = radius - b2_polygonRadius;
    b2Vec2 corners[4] = {
        ToB2(center + along * half + across * side), ToB2(center + along * half - across * side),
        ToB2(center - along * half - across * side), ToB2(center - along * half + across * side)};
    out.AddPolygon(corners, 4);
}

void CapsuleCollider2D::Fields(FieldVisitor& v) {
    Collider2D::Fields(v);
    v.Field("size", size_);
    v.Field("direction", direction_, kDirectionNames);
}

}  // namespace engine
