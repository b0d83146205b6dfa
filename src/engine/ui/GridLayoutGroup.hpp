// Places the active children of its object in a grid of equal cells, from the top-left of the
// object's rectangle: each child gets the cell's size and is anchored at the top-left corner.
// It lays out on waking and, while enabled, in every frame in which anything the layout comes
// from or goes to has changed: its settings, its rectangle, which children it has and which are
// active, or a child's rectangle (one moved by someone else is put back). Switched off
// (`enabled` false) it leaves the children where it last put them.
#pragma once

#include <vector>

#include "engine/render/Painter.hpp"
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

  private:
    struct Cell {
        const GameObject* object = nullptr;
        bool active = false;
        Vector2 pivot, anchorMin, anchorMax, sizeDelta, anchoredPosition;
        bool operator==(const Cell&) const = default;
    };
    // What a layout is made from and what it left; while both stay, so does the layout.
    struct Inputs {
        Rect area;
        Vector2 cellSize, spacing;
        Corner startCorner = Corner::UpperLeft;
        Axis startAxis = Axis::Horizontal;
        Constraint constraint = Constraint::Flexible;
        int constraintCount = 0;
        std::vector<Cell> children;
        bool operator==(const Inputs&) const = default;
    };
    void Gather(Inputs& into) const;

    Inputs laidOut_;
    Inputs now_;
    bool laid_ = false;
};

}  // namespace engine
