// The root of a window that takes the keyboard and the gamepad while it is in front. Touches and
// the mouse find their way by raycasts (a window's shade stops them); keys and pads have no
// position, so each frame the navigation module names one scope, the topmost open one, and only
// code inside it reads them. A scope is open while its object is active and its rectangle lies
// on the screen: windows close by moving off screen, so no second flag can disagree.
//
// `cancelButton` is what Escape (and a pad's Start, and B where the scope is navigable) presses:
// a close, back or continue button. In a navigable scope the pad's focus moves between the
// buttons below it, starting at `firstSelected` (else the first usable one).
//
// An `overlay` scope is a notice laid over whatever window is in front: while it is the topmost
// open scope, Escape and Start press its cancel button, but it never becomes the window in
// front, so every other key and the pad stay with the window below.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/Button.hpp"

namespace engine {

class InputScope : public Component {
  public:
    Ref<Button> cancelButton;
    Ref<Button> firstSelected;
    bool navigable = true;
    bool overlay = false;

    bool IsOpen() const;
    // Whether `object` lies in this scope (the scope's object or below it).
    bool Holds(const GameObject& object) const;

    void Fields(FieldVisitor& v) override;
};

// A button a player could press now: shown and interactable.
bool IsUsable(const Button* button);

}  // namespace engine
