// The input snapshot of one frame. An input source (SDL events or a script) fills it at the
// start of the frame; game code reads it through the static Input facade and nothing reads
// devices directly. Screen positions are pixels with the origin at the lower-left corner.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Letters, digits and F keys are contiguous runs: sources map ranges of device codes onto them.
// clang-format off
enum class KeyCode {
    None,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    LeftControl,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};
// clang-format on

// "space", "p", "left", "f11", "1"... (case-insensitive); None when unknown.
KeyCode KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);

// A game controller's buttons by their place on the pad (A is the lower face button, as the
// SDL game-controller mapping names them, whatever the pad prints on it).
enum class GamepadButton {
    None,
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    // The triggers are axes on the pad; they count as held while pulled past half way.
    LeftTrigger,
    RightTrigger,
};

// "a", "b", "x", "y", "back", "start", "lb", "rb", "up", "down", "left", "right", "lt", "rt"
// (case-insensitive); None when unknown.
GamepadButton GamepadButtonFromName(std::string_view name);
std::string_view GamepadButtonName(GamepadButton button);

// The kind of device the player used last: what a text about the controls should speak of.
enum class InputDevice { Touch, Mouse, Keyboard, Gamepad };

struct InputState {
    // A stick counts as used once pushed past this.
    static constexpr float kStickUsed = 0.3f;

    std::vector<Touch> touches;
    Vector2 mousePosition;
    Vector2 mouseScroll;
    std::array<bool, 3> mouseHeld{};
    std::array<bool, 3> mouseDown{};
    std::array<bool, 3> mouseUp{};
    std::set<KeyCode> keysHeld;
    std::set<KeyCode> keysDown;
    std::set<KeyCode> keysUp;
    // Every connected pad counts as one: buttons held by any of them, each stick as the last pad
    // that moved it left it (x right, y up, each -1..1).
    std::set<GamepadButton> padHeld;
    std::set<GamepadButton> padDown;
    std::set<GamepadButton> padUp;
    Vector2 padStick;
    Vector2 padRightStick;
    // Before any input a desktop's pair, the mouse and the keys.
    InputDevice device = InputDevice::Mouse;

    // Clears what lasts a single frame (edges, ended touches) before a source fills the next.
    void BeginFrame();
    // Notes the device this frame's presses came from, once a source has filled the frame.
    void FollowDevice();
    // Helpers for sources: keep held sets and edges consistent.
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void PressPad(GamepadButton button);
    void ReleasePad(GamepadButton button);
    void PressMouse(int button);
    void ReleaseMouse(int button);

    // The touch of that finger still in the snapshot (ended ones too, until the next frame).
    Touch* FindTouch(int fingerId);
    // The smallest finger id no touch of the snapshot holds.
    int FreeFingerId() const;
    // Touch edges. A touch that began this frame stays Began when it moves in the same frame;
    // moving or ending a finger that is not down does nothing and returns false.
    void BeginTouch(int fingerId, Vector2 position);
    bool MoveTouch(int fingerId, Vector2 position);
    bool EndTouch(int fingerId, Vector2 position, TouchPhase phase = TouchPhase::Ended);
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Fills this frame's snapshot; BeginFrame has already run on it.
    virtual void Poll(InputState& state) = 0;
};

// The one pointer a single-pointer control follows (a joystick, a drag): the first touch, or
// the mouse's primary button while no finger is down, so a mouse does what a finger does.
struct PrimaryPointer {
    static constexpr int kMouseId = -1;
    int id = kMouseId;  // the finger id, or kMouseId
    Vector2 position;
    bool began = false;
    bool held = false;  // down now, including the frame it began
    bool ended = false;
    bool canceled = false;
};

class Input {
  public:
    static PrimaryPointer primaryPointer();
    static int touchCount();
    static Touch GetTouch(int index);
    static Vector2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);
    static Vector2 gamepadStick();
    static Vector2 gamepadRightStick();
    static InputDevice device();
};

}  // namespace engine
