/*
 * Turns pointer events into press, release and click signals. pressedBy_ keeps the id of the
 * pointer that pressed, so a second finger can neither press again nor release the first one's
 * hold.
 */
#include "engine/ui/Button.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

void Button::Awake() {
    RectTransform::StructureChanged();
}

void Button::OnDestroy() {
    RectTransform::StructureChanged();
}

void Button::OnPointerDown(const PointerEvent& e) {
    if (!interactable || isPressed()) {
        return;
    }
    pressedBy_ = e.pointerId;
    onPress.OnNext(Unit{});
}

void Button::OnPointerUp(const PointerEvent& e) {
    if (pressedBy_ == e.pointerId) {
        Release();
    }
}

void Button::Release() {
    // Cleared before the signal, so a subscriber sees the button up, and one that disables it does
    // not cause a second release.
    pressedBy_ = kNone;
    onRelease.OnNext(Unit{});
}

void Button::OnPointerClick(const PointerEvent&) {
    if (!interactable) {
        return;
    }
    onClick.OnNext(Unit{});
    // An onClick subscriber may have destroyed this button, and then no message is sent.
    if (onClickMessage.empty() || !IsAlive()) {
        return;
    }
    GameObject* target = onClickTarget ? onClickTarget.Get() : gameObject();
    if (!target->SendMessage(onClickMessage)) {
        Log::Error("Message has no receiver: " + target->Path() + "." + onClickMessage);
    }
}

void Button::OnDisable() {
    // A hidden hold button lets go, or its holder would never hear the release.
    if (isPressed()) {
        Release();
    }
}

void Button::Fields(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("onClickTarget", onClickTarget);
    v.Field("onClickMessage", onClickMessage);
}

}  // namespace engine
