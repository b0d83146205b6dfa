/*
 * Lays children out in a grid and repeats the work only when something has changed. Each Update
 * gathers a snapshot of the settings, the own rectangle and the children, and compares it with the
 * one taken after the last layout. If they differ, SetLayout picks the columns and rows, writes
 * the child rectangles, and a new snapshot is stored.
 */
#include "engine/ui/GridLayoutGroup.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/ui/RectTransform.hpp"

namespace engine {
namespace {

// Names stand in the order of the enum's values; keep the two in step.
constexpr std::array<std::string_view, 4> kCornerNames{"UpperLeft", "UpperRight", "LowerLeft",
                                                       "LowerRight"};
constexpr std::array<std::string_view, 2> kAxisNames{"Horizontal", "Vertical"};
constexpr std::array<std::string_view, 3> kConstraintNames{"Flexible", "FixedColumnCount",
                                                           "FixedRowCount"};

// The last cell needs no gap after it, so one gap is added to the length: 320 with cells of 100
// and gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a cell that just
// fits. At least 1 is returned, so callers can divide by it.
int CellsThatFit(float length, float cell, float gap) {
    float step = cell + gap;
    if (step <= 0.0f) {
        return 1;
    }
    return std::max(1, static_cast<int>(std::floor((length + gap + 0.001f) / step)));
}

// Rounds up for positive numbers: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

}  // namespace

void GridLayoutGroup::Awake() {
    WantUpdate();
    // This layout leaves laid_ unset, so the first Update lays out again and takes the snapshot.
    if (enabled()) {
        SetLayout();
    }
}

void GridLayoutGroup::Gather(Inputs& into) const {
    const RectTransform* own = gameObject()->GetComponent<RectTransform>();
    into.area = own ? own->rect() : Rect{};
    into.cellSize = cellSize;
    into.spacing = spacing;
    into.startCorner = startCorner;
    into.startAxis = startAxis;
    into.constraint = constraint;
    into.constraintCount = constraintCount;
    into.children.clear();
    for (size_t i = 0; i < gameObject()->childCount(); ++i) {
        const GameObject* child = gameObject()->GetChild(i);
        Cell cell;
        cell.object = child;
        // Inactive children are recorded too, so switching one on or off shows up as a change.
        cell.active = child->activeSelf();
        if (const RectTransform* rt = child->GetComponent<RectTransform>()) {
            cell.pivot = rt->pivot();
            cell.anchorMin = rt->anchorMin();
            cell.anchorMax = rt->anchorMax();
            cell.sizeDelta = rt->sizeDelta();
            cell.anchoredPosition = rt->anchoredPosition();
        }
        into.children.push_back(cell);
    }
}

void GridLayoutGroup::Update() {
    Gather(now_);
    if (laid_ && now_ == laidOut_) {
        return;
    }
    SetLayout();
    // Its own writes are part of the layout, not a change to it.
    Gather(laidOut_);
    laid_ = true;
}

void GridLayoutGroup::SetLayout() {
    RectTransform* own = gameObject()->GetComponent<RectTransform>();
    if (!own) {
        return;
    }
    std::vector<RectTransform*> cells;
    for (GameObject* child : gameObject()->children()) {
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (rt && child->activeSelf()) {
            cells.push_back(rt);
        }
    }
    int n = static_cast<int>(cells.size());
    if (n == 0) {
        return;
    }
    Rect area = own->rect();
    // A count of zero or less is treated as 1, which keeps the divisions below valid.
    int count = std::max(1, constraintCount);
    int columns = 1;
    int rows = 1;
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = count;
            rows = CeilDiv(n, columns);
            break;
        case Constraint::FixedRowCount:
            rows = count;
            columns = CeilDiv(n, rows);
            break;
        case Constraint::Flexible:
            if (startAxis == Axis::Horizontal) {
                // Capped at the number of children, so with a right-hand start corner a short
                // single row still begins at the left edge of the area.
                columns = std::min(n, CellsThatFit(area.width, cellSize.x, spacing.x));
                rows = CeilDiv(n, columns);
            } else {
                rows = std::min(n, CellsThatFit(area.height, cellSize.y, spacing.y));
                columns = CeilDiv(n, rows);
            }
            break;
    }
    bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        // With 5 cells in 3 columns and 2 rows, cell 3 lands in column 0, row 1 when running
        // horizontally, and in column 1, row 1 when running vertically.
        int column = startAxis == Axis::Horizontal ? i % columns : i / rows;
        int row = startAxis == Axis::Horizontal ? i / columns : i % rows;
        // Mirroring the index keeps the fill order but starts it from the other side: of 3
        // columns, 0 becomes 2.
        if (fromRight) {
            column = columns - 1 - column;
        }
        if (fromBottom) {
            row = rows - 1 - row;
        }
        RectTransform* rt = cells[i];
        Vector2 pivot = rt->pivot();
        float left = static_cast<float>(column) * (cellSize.x + spacing.x);
        float top = static_cast<float>(row) * (cellSize.y + spacing.y);
        // The position is that of the child's pivot, measured from the top-left anchor with y
        // pointing up, hence the minus. Cells of 100 with gaps of 10 and a centred pivot put
        // column 1, row 1 at (160, -160).
        Vector2 position{left + pivot.x * cellSize.x, -(top + (1.0f - pivot.y) * cellSize.y)};
        Vector2 corner{0.0f, 1.0f};
        // Each value is written only where it differs, so a child already in place is left
        // untouched.
        if (!(rt->anchorMin() == corner) || !(rt->anchorMax() == corner)) {
            rt->SetAnchors(corner);
        }
        if (!(rt->sizeDelta() == cellSize)) {
            rt->SetSizeDelta(cellSize);
        }
        if (!(rt->anchoredPosition() == position)) {
            rt->SetAnchoredPosition(position);
        }
    }
}

void GridLayoutGroup::Fields(FieldVisitor& v) {
    v.Field("cellSize", cellSize);
    v.Field("spacing", spacing);
    v.Field("startCorner", startCorner, kCornerNames);
    v.Field("startAxis", startAxis, kAxisNames);
    v.Field("constraint", constraint, kConstraintNames);
    v.Field("constraintCount", constraintCount);
}

}  // namespace engine
