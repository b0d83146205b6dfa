// A box collider: `size` in the object's local units around `offset`.
#pragma once

#include "engine/physics/Collider2D.hpp"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

    void BuildShapes(const Affine2& toBody, ShapeList& out) const override;
    void Fields(FieldVisitor& v) override;

  private:
    Vector2 size_{1.0f, 1.0f};
};

}  // namespace engine
