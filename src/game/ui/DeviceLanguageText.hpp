// A text about the controls, written once per device: what a finger, the mouse, the keys or a
// pad does differs, so the text the player reads follows the device used last and the
// language, changing as soon as either does. Each field is a key of the language tables (a
// Chinese original); `keyboard` left empty says what `mouse` says (a desktop's two devices),
// `gamepad` left empty what `keyboard` says.
#pragma once

#include <string>

#include "engine/input/Input.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/Text.hpp"

struct DeviceKeys {
    std::string touch;
    std::string mouse;
    std::string keyboard;
    std::string gamepad;
};

// The key for `device`, the empty ones taking their neighbour's.
const std::string& KeyForDevice(const DeviceKeys& keys, engine::InputDevice device);
// The text for the device the player used last, in the current language.
std::string TrByDevice(const DeviceKeys& keys);

class DeviceLanguageText : public engine::Component {
  public:
    DeviceKeys keys;

    DeviceLanguageText() { WantUpdate(); }

    void Awake() override;
    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void Show();

    engine::Ref<engine::Text> text_;
    std::string shownKey_;
    std::string shownLanguage_;
};
