/*
 * Keeps the per-frame input snapshot consistent and answers the game's questions from it. A source
 * reports presses, releases and touches through the InputState helpers, which compare them with
 * what is held and record an edge when something changed. BeginFrame has to run before the sources
 * fill the frame and FollowDevice after them, since it reads the edges they left. The static Input
 * calls read the current engine's snapshot and change nothing in it.
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/Engine.hpp"

namespace engine {
namespace {

template <class Value>
struct NameEntry {
    Value value;
    std::string_view name;
};

// clang-format off
constexpr NameEntry<KeyCode> kKeyNames[] = {
    {KeyCode::Space, "space"},       {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"},     {KeyCode::Tab, "tab"},
    {KeyCode::Backspace, "backspace"}, {KeyCode::LeftShift, "shift"},
    {KeyCode::LeftControl, "ctrl"},  {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},  {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},    {KeyCode::A, "a"},
    {KeyCode::B, "b"},               {KeyCode::C, "c"},
    {KeyCode::D, "d"},               {KeyCode::E, "e"},
    {KeyCode::F, "f"},               {KeyCode::G, "g"},
    {KeyCode::H, "h"},               {KeyCode::I, "i"},
    {KeyCode::J, "j"},               {KeyCode::K, "k"},
    {KeyCode::L, "l"},               {KeyCode::M, "m"},
    {KeyCode::N, "n"},               {KeyCode::O, "o"},
    {KeyCode::P, "p"},               {KeyCode::Q, "q"},
    {KeyCode::R, "r"},               {KeyCode::S, "s"},
    {KeyCode::T, "t"},               {KeyCode::U, "u"},
    {KeyCode::V, "v"},               {KeyCode::W, "w"},
    {KeyCode::X, "x"},               {KeyCode::Y, "y"},
    {KeyCode::Z, "z"},               {KeyCode::Alpha0, "0"},
    {KeyCode::Alpha1, "1"},          {KeyCode::Alpha2, "2"},
    {KeyCode::Alpha3, "3"},          {KeyCode::Alpha4, "4"},
    {KeyCode::Alpha5, "5"},          {KeyCode::Alpha6, "6"},
    {KeyCode::Alpha7, "7"},          {KeyCode::Alpha8, "8"},
    {KeyCode::Alpha9, "9"},          {KeyCode::F1, "f1"},
    {KeyCode::F2, "f2"},             {KeyCode::F3, "f3"},
    {KeyCode::F4, "f4"},             {KeyCode::F5, "f5"},
    {KeyCode::F6, "f6"},             {KeyCode::F7, "f7"},
    {KeyCode::F8, "f8"},             {KeyCode::F9, "f9"},
    {KeyCode::F10, "f10"},           {KeyCode::F11, "f11"},
    {KeyCode::F12, "f12"},
};
// clang-format on

constexpr NameEntry<GamepadButton> kPadNames[] = {
    {GamepadButton::A, "a"},
    {GamepadButton::B, "b"},
    {GamepadButton::X, "x"},
    {GamepadButton::Y, "y"},
    {GamepadButton::Back, "back"},
    {GamepadButton::Start, "start"},
    {GamepadButton::LeftShoulder, "lb"},
    {GamepadButton::RightShoulder, "rb"},
    {GamepadButton::DPadUp, "up"},
    {GamepadButton::DPadDown, "down"},
    {GamepadButton::DPadLeft, "left"},
    {GamepadButton::DPadRight, "right"},
    {GamepadButton::LeftTrigger, "lt"},
    {GamepadButton::RightTrigger, "rt"},
};

// Makes "F11" match the table's "f11". The lambda takes unsigned char because std::tolower is
// undefined for the negative values a plain char can hold.
std::string Lower(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Case-insensitive look-ups in a table of {value, lower-case name} entries.
template <class Table, class Value>
Value FromName(const Table& table, std::string_view name, Value none) {
    std::string lower = Lower(name);
    for (const auto& e : table) {
        if (e.name == lower) {
            return e.value;
        }
    }
    return none;
}

// None has no entry and comes out as "none"; that word is in neither table, so it reads back as
// None. The view points at a string literal and stays valid for the whole run.
template <class Table, class Value>
std::string_view NameOf(const Table& table, Value value) {
    for (const auto& e : table) {
        if (e.value == value) {
            return e.name;
        }
    }
    return "none";
}

const InputState& State() {
    return Engine::Current().input();
}

// Matches the three slots of the mouse arrays. std::array's operator[] does not check its index,
// so callers test this first.
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}

}  // namespace

KeyCode KeyFromName(std::string_view name) {
    return FromName(kKeyNames, name, KeyCode::None);
}

std::string_view KeyName(KeyCode key) {
    return NameOf(kKeyNames, key);
}

GamepadButton GamepadButtonFromName(std::string_view name) {
    return FromName(kPadNames, name, GamepadButton::None);
}

std::string_view GamepadButtonName(GamepadButton button) {
    return NameOf(kPadNames, button);
}

void InputState::BeginFrame() {
    // Finished touches go before the phases are reset below: once they read Stationary, nothing
    // would tell them from fingers still down.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Edges are cleared while the held sets, mousePosition and the sticks carry over, because
    // sources report changes and not the state of an idle device.
    mouseDown.fill(false);
    mouseUp.fill(false);
    mouseScroll = {};
    keysDown.clear();
    keysUp.clear();
    padDown.clear();
    padUp.clear();
}

// The first match wins, and with no match the last device stands. Moving the mouse is not enough,
// a button has to go down. A stick at (0.2, 0.2) has a length of about 0.28 and is ignored; one at
// (0.3, 0.3) has about 0.42 and counts.
void InputState::FollowDevice() {
    if (std::any_of(touches.begin(), touches.end(),
                    [](const Touch& t) { return t.phase == TouchPhase::Began; })) {
        device = InputDevice::Touch;
    } else if (std::find(mouseDown.begin(), mouseDown.end(), true) != mouseDown.end()) {
        device = InputDevice::Mouse;
    } else if (!padDown.empty() || padStick.Length() > kStickUsed ||
               padRightStick.Length() > kStickUsed) {
        device = InputDevice::Gamepad;
    } else if (!keysDown.empty()) {
        device = InputDevice::Keyboard;
    }
}

void InputState::PressPad(GamepadButton button) {
    // insert() tells whether the button was new to the held set, so a second press with no release
    // between gives no second edge.
    if (padHeld.insert(button).second) {
        padDown.insert(button);
    }
}

void InputState::ReleasePad(GamepadButton button) {
    if (padHeld.erase(button) > 0) {
        padUp.insert(button);
    }
}

void InputState::PressKey(KeyCode key) {
    if (keysHeld.insert(key).second) {
        keysDown.insert(key);
    }
}

void InputState::ReleaseKey(KeyCode key) {
    if (keysHeld.erase(key) > 0) {
        keysUp.insert(key);
    }
}

void InputState::PressMouse(int button) {
    if (ValidButton(button) && !mouseHeld[button]) {
        mouseHeld[button] = true;
        mouseDown[button] = true;
    }
}

void InputState::ReleaseMouse(int button) {
    if (ValidButton(button) && mouseHeld[button]) {
        mouseHeld[button] = false;
        mouseUp[button] = true;
    }
}

// The pointer reaches into the touches vector, so use it before the next BeginTouch or BeginFrame,
// which may move or remove elements.
Touch* InputState::FindTouch(int fingerId) {
    auto it = std::find_if(touches.begin(), touches.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches.end() ? nullptr : &*it;
}

// With ids 0 and 2 in the snapshot the answer is 1. A finger that ended this frame still blocks
// its id.
int InputState::FreeFingerId() const {
    int id = 0;
    while (std::any_of(touches.begin(), touches.end(),
                       [id](const Touch& t) { return t.fingerId == id; })) {
        ++id;
    }
    return id;
}

void InputState::BeginTouch(int fingerId, Vector2 position) {
    // Drops a leftover touch of this finger, even one that ended this frame, so an id has one
    // entry at most. The new touch goes to the back, leaving older ones in front for
    // primaryPointer.
    std::erase_if(touches, [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    touches.push_back({fingerId, position, {}, TouchPhase::Began});
}

bool InputState::MoveTouch(int fingerId, Vector2 position) {
    Touch* t = FindTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
        return false;
    }
    // Added up before position is overwritten: moves from x 10 to 14 and then 20 within a frame
    // give a delta of 4 + 6 = 10.
    t->deltaPosition += position - t->position;
    t->position = position;
    if (t->phase != TouchPhase::Began) {
        t->phase = TouchPhase::Moved;
    }
    return true;
}

bool InputState::EndTouch(int fingerId, Vector2 position, TouchPhase phase) {
    Touch* t = FindTouch(fingerId);
    if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
        return false;
    }
    t->deltaPosition += position - t->position;
    t->position = position;
    // This overwrites even Began, so a source that wants both ends of a short tap seen must hold
    // the end back a frame. BeginFrame removes touches by the phases Ended and Canceled, so pass
    // one of these.
    t->phase = phase;
    return true;
}

PrimaryPointer Input::primaryPointer() {
    const InputState& state = State();
    PrimaryPointer p;
    // The front touch is the pointer even in the frame it ends. A second finger that was already
    // down takes over in the next frame with began false, so a control notices the change by the
    // id.
    if (!state.touches.empty()) {
        const Touch& t = state.touches.front();
        p.id = t.fingerId;
        p.position = t.position;
        p.began = t.phase == TouchPhase::Began;
        p.ended = t.phase == TouchPhase::Ended;
        p.canceled = t.phase == TouchPhase::Canceled;
        p.held = !p.ended && !p.canceled;
        return p;
    }
    p.position = state.mousePosition;
    p.began = state.mouseDown[0];
    p.held = state.mouseHeld[0];
    p.ended = state.mouseUp[0];
    return p;
}

int Input::touchCount() {
    return static_cast<int>(State().touches.size());
}

Touch Input::GetTouch(int index) {
    const auto& t = State().touches;
    // An index out of range gives a default Touch, whose finger id 0 and phase Began look like a
    // real one; stay below touchCount().
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}

Vector2 Input::mousePosition() {
    return State().mousePosition;
}
bool Input::GetMouseButton(int b) {
    return ValidButton(b) && State().mouseHeld[b];
}
bool Input::GetMouseButtonDown(int b) {
    return ValidButton(b) && State().mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return ValidButton(b) && State().mouseUp[b];
}
bool Input::GetKey(KeyCode key) {
    return State().keysHeld.contains(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return State().keysDown.contains(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return State().keysUp.contains(key);
}
bool Input::GetGamepadButton(GamepadButton button) {
    return State().padHeld.contains(button);
}
bool Input::GetGamepadButtonDown(GamepadButton button) {
    return State().padDown.contains(button);
}
bool Input::GetGamepadButtonUp(GamepadButton button) {
    return State().padUp.contains(button);
}
// Returned as the source left it, with no dead zone: kStickUsed is applied in FollowDevice, not
// here.
Vector2 Input::gamepadStick() {
    return State().padStick;
}

Vector2 Input::gamepadRightStick() {
    return State().padRightStick;
}

InputDevice Input::device() {
    return State().device;
}

}  // namespace engine
