// Places the active children of its object in a grid of equal cells, from the top-left of the
// object's rectangle: each child gets the cell's size and is anchored at the top-left corner.
// It lays out on waking and every frame while enabled; switched off (`enabled` false) it
// leaves the children where it last put them, so a layout built once costs nothing per frame.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

class GridLayoutGroup : public Component {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{};
    // Where the first cell goes, and which way the next ones run from it.
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    // Flexible fits as many cells along the start axis as the rectangle holds.
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout();

    void Awake() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
