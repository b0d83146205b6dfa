// The rectangle of a UI object, placed inside its parent's rectangle the way layouts are
// authored: two anchors (fractions of the parent's rectangle), a pivot (a fraction of this
// rectangle), the pivot's offset from the anchors (`anchoredPosition`) and the size beyond the
// anchors' span (`sizeDelta`). All in canvas units; the Canvas at the top of the tree turns them
// into screen pixels (origin at the lower-left corner).
//
// Rectangles are computed from these fields on demand, so they are right the moment a field or
// the screen size changes. The object's transform is kept in step for code that reads it: a UI
// object's `localPosition` is its pivot relative to its parent's pivot in canvas units, and its
// world position is its pivot on screen in pixels. Writing `localPosition` moves
// `anchoredPosition` by the same amount. Rotation is not supported on UI objects.
#pragma once

#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

class Canvas;

class RectTransform : public Component {
  public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Both anchors at one point of the parent (a fixed-size element).
    void SetAnchors(Vector2 point) { SetAnchors(point, point); }
    void SetAnchors(Vector2 min, Vector2 max);

    // This rectangle in its own space: the origin at the pivot, unscaled canvas units.
    Rect rect() const;
    // In canvas space: canvas units, origin at the canvas's lower-left corner, scales applied.
    Rect canvasRect() const;
    // In screen pixels, origin at the lower-left corner; empty when the object is on no canvas.
    Rect screenRect() const;
    // Screen pixels per unit of this object's own space, scales included.
    Vector2 screenScale() const;
    // The canvas at the top of this object's chain of rectangles, or null.
    Canvas* canvas() const;
    // The rectangle of the parent object, or null at the top of the chain.
    RectTransform* parentRect() const;

    // Re-derives the transform of this object and the UI objects below it.
    void SyncTransforms();

    void Awake() override;
    void OnTransformChanged() override;
    void Fields(FieldVisitor& v) override;

  private:
    struct Placement {
        Vector2 pivot;  // canvas space
        Vector2 scale;  // canvas units per unit of this object's own space
        bool onCanvas = false;
    };
    Placement Place() const;
    // The pivot relative to the parent's pivot, in the parent's units.
    Vector2 LocalPivot() const;
    void SyncOwnTransform();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // What this component last wrote into the transform, to tell outside writes apart.
    Vector2 syncedLocal_{};
    bool syncing_ = false;
};

}  // namespace engine
