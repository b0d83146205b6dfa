// A capsule: `size` is the full width and height; along `direction` the ends are half circles.
// Built from two circles and the box between them (the box narrowed by Box2D's polygon skin so
// that its sides are flush with the circles). Creatures use it because a round bottom slides
// over the seams between unit blocks where a box's corner catches.
#pragma once

#include "engine/physics/Collider2D.hpp"

namespace engine {

enum class CapsuleDirection2D { Vertical, Horizontal };

class CapsuleCollider2D : public Collider2D {
  public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    CapsuleDirection2D direction() const { return direction_; }
    void SetDirection(CapsuleDirection2D direction);

    void BuildShapes(const Affine2& toBody, ShapeList& out) const override;
    void Fields(FieldVisitor& v) override;

  private:
    Vector2 size_{0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace engine
