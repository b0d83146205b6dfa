// A pressable control. `onClick` fires when a pointer goes down and lifts on the button (a
// drag that a scroll area takes over is no click); `onPress` and `onRelease` fire at the two
// moments themselves, for controls that act while held. A layout can wire a click without
// code: `onClickMessage` is sent to `onClickTarget` (this object when unset), as the
// engine's messages are.
//
// A button that is not interactable gives no press, release or click, but still stands in
// front of what is behind it: a touch on it reaches nothing else. A release always follows a
// press that fired, even if the button stopped being interactable in between, so hold
// controls never stay stuck down.
#pragma once

#include <string>

#include "engine/rx/Subject.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class Button : public Component, public PointerHandler {
  public:
    bool interactable = true;
    Ref<GameObject> onClickTarget;
    std::string onClickMessage;

    Subject<Unit> onClick;
    Subject<Unit> onPress;
    Subject<Unit> onRelease;

    // A pointer is holding the button down.
    bool isPressed() const { return pressedBy_ != kNone; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnDisable() override;
    // The canvas paints a button's subtree in its state: it is told when one comes or goes.
    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;

  private:
    static constexpr int kNone = -2;
    void Release();
    int pressedBy_ = kNone;
};

}  // namespace engine
