/*
 * Picks one of four table keys by the device in use and translates it, either as a plain string
 * for callers or into the Text component beside it. The component polls: Awake draws once, then
 * Update redraws when the chosen key or the language differs from what Show last recorded.
 */
#include "game/ui/DeviceLanguageText.hpp"

#include "engine/scene/Fields.hpp"
#include "game/ui/LanguageService.hpp"

// The result refers into `keys`, so it must not outlive them. With `gamepad` and `keyboard` both
// empty, a pad falls through twice and gets the mouse key.
const std::string& KeyForDevice(const DeviceKeys& keys, engine::InputDevice device) {
    switch (device) {
        case engine::InputDevice::Touch:
            return keys.touch;
        case engine::InputDevice::Gamepad:
            if (!keys.gamepad.empty()) {
                return keys.gamepad;
            }
            [[fallthrough]];
        case engine::InputDevice::Keyboard:
            if (!keys.keyboard.empty()) {
                return keys.keyboard;
            }
            [[fallthrough]];
        case engine::InputDevice::Mouse:
            break;
    }
    return keys.mouse;
}

std::string TrByDevice(const DeviceKeys& keys) {
    return Tr(KeyForDevice(keys, engine::Input::device()));
}

void DeviceLanguageText::Fields(engine::FieldVisitor& v) {
    v.Field("touch", keys.touch);
    v.Field("mouse", keys.mouse);
    v.Field("keyboard", keys.keyboard);
    v.Field("gamepad", keys.gamepad);
}

void DeviceLanguageText::Awake() {
    text_ = gameObject()->GetComponent<engine::Text>();
    Show();
}

void DeviceLanguageText::Update() {
    const LanguageService* languages = LanguageService::Ins();
    // Keys are compared, not devices, so moving between two devices that share a key redraws
    // nothing.
    if (KeyForDevice(keys, engine::Input::device()) != shownKey_ ||
        (languages && languages->Current() != shownLanguage_)) {
        Show();
    }
}

void DeviceLanguageText::Show() {
    shownKey_ = KeyForDevice(keys, engine::Input::device());
    const LanguageService* languages = LanguageService::Ins();
    shownLanguage_ = languages ? languages->Current() : "";
    if (engine::Text* shown = text_.Get()) {
        shown->SetText(Tr(shownKey_));
    }
}
