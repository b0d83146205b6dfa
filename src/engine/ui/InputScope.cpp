/*
 * Answers whether a scope is open, whether an object lies inside it and whether a button can be
 * pressed, working each answer out from current state on every call.
 */
#include "engine/ui/InputScope.hpp"

#include "engine/Engine.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

bool InputScope::IsOpen() const {
    if (!isActiveAndEnabled()) {
        return false;
    }
    RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) {
        return false;
    }
    const Engine& engine = Engine::Current();
    Rect screen{0.0f, 0.0f, static_cast<float>(engine.screenWidth()),
                static_cast<float>(engine.screenHeight())};
    // An object on no canvas has an empty screen rectangle, so the size test below counts it as
    // closed.
    Rect own = rt->screenRect();
    // Touching edges do not count: a panel parked just beside the screen is closed.
    return own.width > 0.0f && own.height > 0.0f && own.x < screen.width &&
           own.x + own.width > 0.0f && own.y < screen.height && own.y + own.height > 0.0f;
}

// Climbs the parents from the object itself; reaching the root without meeting the scope's object
// means it lies outside.
bool InputScope::Holds(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o == gameObject()) {
            return true;
        }
    }
    return false;
}

void InputScope::Fields(FieldVisitor& v) {
    v.Field("cancelButton", cancelButton);
    v.Field("firstSelected", firstSelected);
    v.Field("navigable", navigable);
    v.Field("overlay", overlay);
}

// Null is accepted and counts as unusable.
bool IsUsable(const Button* button) {
    return button && button->interactable && button->isActiveAndEnabled();
}

}  // namespace engine
