/*
 * Moves a content rectangle inside its viewport and pulls it back when it strays. Drag and wheel
 * input both end in ScrollBy, which shifts the content and then lets Clamp measure the result on
 * screen. Distances are worked out in screen pixels and turned into the parent's units just before
 * the anchored position is written.
 */
#include "engine/ui/ScrollRect.hpp"

namespace engine {

void ScrollRect::Awake() {
    RectTransform::StructureChanged();
}

void ScrollRect::OnDestroy() {
    RectTransform::StructureChanged();
}
namespace {

// How far `start` (the content's low edge) must move to respect the viewport along one axis.
float Correction(float start, float length, float viewStart, float viewLength, bool pinHigh) {
    // Short content has one resting place: with a view from 0 to 100 and a length of 40, pinHigh
    // wants the low edge at 60, otherwise at 0.
    if (length <= viewLength) {
        float wanted = pinHigh ? viewStart + viewLength - length : viewStart;
        return wanted - start;
    }
    // Long content may slide between two limits: a length of 300 in a view from 0 to 100 allows
    // -200 to 0, so a start of 20 returns -20.
    float lowest = viewStart + viewLength - length;
    return Clamp(start, lowest, viewStart) - start;
}

// Screen pixels to the anchored units of `rt`'s parent.
Vector2 ToParentUnits(const RectTransform& rt, Vector2 pixels) {
    RectTransform* parent = rt.parentRect();
    Vector2 scale = parent ? parent->screenScale() : Vector2{};
    // No parent rectangle or a zero scale gives no move, which avoids dividing by zero.
    if (scale.x == 0.0f || scale.y == 0.0f) {
        return {};
    }
    return {pixels.x / scale.x, pixels.y / scale.y};
}

}  // namespace

void ScrollRect::ScrollBy(Vector2 screenDelta) {
    RectTransform* rt = content.Get();
    if (!rt) {
        return;
    }
    Vector2 move =
        ToParentUnits(*rt, {horizontal ? screenDelta.x : 0.0f, vertical ? screenDelta.y : 0.0f});
    rt->SetAnchoredPosition(rt->anchoredPosition() + move);
    Clamp();
}

void ScrollRect::Clamp() {
    RectTransform* rt = content.Get();
    RectTransform* viewport = gameObject()->GetComponent<RectTransform>();
    if (!rt || !viewport) {
        return;
    }
    Rect view = viewport->screenRect();
    Rect c = rt->screenRect();
    Vector2 fix{horizontal ? Correction(c.x, c.width, view.x, view.width, false) : 0.0f,
                vertical ? Correction(c.y, c.height, view.y, view.height, true) : 0.0f};
    if (fix.x != 0.0f || fix.y != 0.0f) {
        rt->SetAnchoredPosition(rt->anchoredPosition() + ToParentUnits(*rt, fix));
    }
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    ScrollBy(e.delta);
}

void ScrollRect::OnScroll(const PointerEvent& e) {
    // Rolling the wheel down brings up what lies below: the content moves up.
    ScrollBy(Vector2{-e.delta.x, -e.delta.y} * scrollSensitivity);
}

void ScrollRect::Fields(FieldVisitor& v) {
    v.Field("content", content);
    v.Field("horizontal", horizontal);
    v.Field("vertical", vertical);
    v.Field("scrollSensitivity", scrollSensitivity);
}

}  // namespace engine
