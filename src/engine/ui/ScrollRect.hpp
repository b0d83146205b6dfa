// A scroll area: its own rectangle is the viewport, which clips everything below it, and
// dragging inside it moves `content` (a child rectangle) along the allowed axes. The content
// is clamped so it never uncovers the viewport where it is large enough to cover it; content
// smaller than the viewport rests at the top (vertically) or the left (horizontally).
// The mouse wheel scrolls it too. There is no inertia: the content stops when the finger does.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

class ScrollRect : public Component, public DragHandler, public ScrollHandler {
  public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    // Screen pixels per wheel notch.
    float scrollSensitivity = 40.0f;

    // Moves the content by a screen-pixel delta, then clamps it.
    void ScrollBy(Vector2 screenDelta);
    // Pulls the content back inside the limits (after its size or the viewport changed).
    void Clamp();

    void OnDrag(const PointerEvent& e) override;
    void OnScroll(const PointerEvent& e) override;
    // The canvas clips a scroll area's children: it is told when one comes or goes.
    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
