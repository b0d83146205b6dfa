// A circle collider; under a non-uniform scale the radius follows the larger axis.
#pragma once

#include "engine/physics/Collider2D.hpp"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

    void BuildShapes(const Affine2& toBody, ShapeList& out) const override;
    void Fields(FieldVisitor& v) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
