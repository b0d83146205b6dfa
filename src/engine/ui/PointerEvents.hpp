// What the event system tells UI components about pointers (touches and the mouse). A
// component takes part by also deriving from one of these interfaces. Each event goes to the
// nearest object, from the one hit upwards, that has an enabled component with the interface,
// and to every such component on that object.
#pragma once

#include "engine/core/Math.hpp"

namespace engine {

struct PointerEvent {
    // The finger id of a touch, or kMousePointerId for the mouse's primary button.
    static constexpr int kMousePointerId = -1;
    // A press made by the keyboard or a gamepad on the focused button.
    static constexpr int kNavigationPointerId = -3;
    int pointerId = kMousePointerId;
    Vector2 position;       // screen pixels, origin at the lower-left corner
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // movement since the last event of this pointer
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    // The pointer went down on this object (or a child that passes the press up).
    virtual void OnPointerDown(const PointerEvent&) {}
    // The pointer that went down here lifted, wherever it is now, or a drag took it over.
    virtual void OnPointerUp(const PointerEvent&) {}
    // The pointer lifted over the object it went down on, with no drag in between.
    virtual void OnPointerClick(const PointerEvent&) {}
};

class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

// The mouse wheel over the object; `delta` is in wheel notches (positive y: away from the
// player, which shows what lies above).
class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(const PointerEvent&) {}
};

}  // namespace engine
