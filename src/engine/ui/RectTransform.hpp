// The rectangle of a UI object, placed inside its parent's rectangle the way layouts are
// authored: two anchors (fractions of the parent's rectangle), a pivot (a fraction of this
// rectangle), the pivot's offset from the anchors (`anchoredPosition`) and the size beyond the
// anchors' span (`sizeDelta`). All in canvas units; the Canvas at the top of the tree turns them
// into screen pixels (origin at the lower-left corner).
//
// Rectangles are computed from these fields on demand and kept until a field, a transform, the
// chain of parents or the screen size changes, so they are right the moment one does and cost
// nothing while none does. The object's transform is kept in step for code that reads it: a UI
// object's `localPosition` is its pivot relative to its parent's pivot in canvas units, and its
// world position is its pivot on screen in pixels. Writing `localPosition` moves
// `anchoredPosition` by the same amount. Rotation is not supported on UI objects.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

class Button;
class Canvas;
class Graphic;
class ScrollRect;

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

    // A component that places or paints rectangles (a canvas, a rectangle, a graphic, a button,
    // a scroll area) came or went: every kept answer about which object has which is stale.
    static void StructureChanged();

    void Awake() override;
    void OnDestroy() override;
    void OnTransformChanged() override;
    void Fields(FieldVisitor& v) override;

  private:
    friend class Canvas;
    struct Placement {
        Vector2 pivot;  // canvas space
        Vector2 scale;  // canvas units per unit of this object's own space
        bool onCanvas = false;
    };
    // Which objects this one's rectangle hangs on.
    struct Links {
        uint64_t generation = 0;
        const GameObject* parentObject = nullptr;
        Canvas* own = nullptr;
        RectTransform* parent = nullptr;
    };
    struct Layout {
        uint64_t generation = 0;
        int screenWidth = 0;
        int screenHeight = 0;
        Rect rect;
        Placement placement;
        Canvas* canvas = nullptr;
        Rect screenRect;
        Vector2 screenScale;
    };
    // What the canvas paints and hits on this object, and its children as laid out or not.
    struct Child {
        GameObject* object = nullptr;
        RectTransform* rect = nullptr;  // null: placed by its transform alone
        bool canvas = false;            // a canvas of its own, painted by itself
    };
    struct Parts {
        uint64_t generation = 0;
        Button* button = nullptr;
        ScrollRect* scroll = nullptr;
        std::vector<Graphic*> graphics;
        std::vector<Child> children;
    };
    // The screen area of this object's rectangle and the laid-out ones below it; `detached`
    // when objects below are placed by their transforms, which can put them anywhere.
    struct Bounds {
        uint64_t generation = 0;
        int screenWidth = 0;
        int screenHeight = 0;
        Rect area;
        bool detached = false;
    };

    const Links& links() const;
    const Layout& layout() const;
    const Parts& parts() const;
    const Bounds& bounds() const;
    Layout ComputeLayout() const;
    static Rect canvasRect(const Layout& layout);
    // Whether kept answers can be trusted: only scene objects are told of changes.
    bool Cacheable() const;
    static void LayoutChanged() { ++layoutGeneration_; }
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
    mutable Links links_;
    mutable Layout layout_;
    mutable Parts parts_;
    mutable Bounds bounds_;
    // Generations start at 1, so a new rectangle's kept answers (generation 0) are stale.
    static inline uint64_t structureGeneration_ = 1;
    static inline uint64_t layoutGeneration_ = 1;
};

}  // namespace engine
