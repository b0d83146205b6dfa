// The root of a UI tree. Layouts are authored for `referenceResolution` (canvas units); the
// canvas scales them to the screen, matching the width (`matchWidthOrHeight` 0), the height
// (1) or a blend between them, so one canvas unit is `scaleFactor()` screen pixels and the
// canvas covers the whole screen with its lower-left corner at the screen's.
//
// As a screen drawable it paints its tree each rendered frame: an object before its children,
// siblings in order, so a later sibling lies on top; the children of a ScrollRect are clipped
// to its rectangle. Objects without a rectangle below a UI element are painted where their
// transforms put them: their sprites on the "UI" sorting layer, and the graphics of rectangles
// below them, upright (a figure in a window, the pictures on a turning wheel). Raycasts run
// the same walk backwards and do not see those objects. Subtrees whose rectangles all lie
// off screen or outside the clip (a closed window parked beside the screen) are skipped by both,
// unless objects placed by their transforms hang below them. A button's subtree is painted in its
// state: pressed, unusable, or framed while the keyboard or a pad has it in focus. Canvases sit at
// the top of their tree; one canvas is not nested in another.
#pragma once

#include <vector>

#include "engine/render/Drawable.hpp"

namespace engine {

class RectTransform;

class Canvas : public ScreenDrawable {
  public:
    Vector2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    // Expand scales by the smaller of the two ratios instead, so the whole reference area always
    // fits and a screen of another shape only adds room along one side: nothing laid out for
    // the reference is ever cut off, on any phone or tablet. `matchWidthOrHeight` is then unused.
    bool expand = false;

    // Screen pixels per canvas unit at the current screen size.
    float scaleFactor() const;
    // The canvas's extent in canvas units (the screen size divided by the scale factor).
    Vector2 size() const;
    Vector2 ScreenToCanvasPoint(Vector2 screen) const { return screen / scaleFactor(); }
    RectTransform* rectTransform() const;

    void DrawScreen(UiPainter& painter) override;
    // The active objects of this tree whose raycast-target graphics contain `screenPoint`,
    // topmost first, appended to `out`.
    void Raycast(Vector2 screenPoint, std::vector<GameObject*>& out) const;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

  private:
    // `visible`: the part of the screen not clipped away; subtrees wholly outside it are
    // neither painted nor hit.
    void Paint(GameObject& object, const RectTransform& rt, UiPainter& painter,
               const Rect& visible) const;
    // The object's graphics and children, through `painter` (which may tint its button).
    void PaintOwn(const RectTransform& rt, UiPainter& painter, const Rect& visible) const;
    void Hit(GameObject& object, const RectTransform& rt, Vector2 point, bool insideClips,
             std::vector<GameObject*>& out) const;

    int seenWidth_ = 0;
    int seenHeight_ = 0;
};

}  // namespace engine
