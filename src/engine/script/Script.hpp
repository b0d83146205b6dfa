// A parsed input script: one command per line, run in order by ScriptInputSource. Parsing
// checks every line (command, argument count, numbers, key names) up front, so a script with
// a typo fails before the game starts, naming each bad line. Positions are screen pixels with
// the origin at the lower-left corner, as the game's input snapshot holds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/input/Input.hpp"

namespace engine {

enum class ScriptOp {
    Wait,
    WaitSeconds,
    TouchDown,
    TouchMove,
    TouchUp,
    MouseDown,
    MouseUp,
    MouseMove,
    KeyDown,
    KeyUp,
    PadDown,
    PadUp,
    PadPress,
    PadStick,
    PadRightStick,
    Tap,
    TapWorld,
    Sdk,
    Screenshot,
    Dump,
    ExpectLog,
    Quit,
};

struct ScriptCommand {
    ScriptOp op = ScriptOp::Quit;
    int line = 0;
    int count = 0;         // wait: frames; touch: finger id
    float seconds = 0.0f;  // wait-seconds
    Vector2 point;         // touch, mouse: screen pixels; tap-world: world units; pad stick
    KeyCode key = KeyCode::None;
    GamepadButton padButton = GamepadButton::None;
    std::string text;  // tap: object name or path; sdk: message; file name; expected log text
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Parses the whole text; false when any line is bad (every bad line is listed in `errors`).
bool ParseScript(std::string_view text, Script& out, std::vector<ScriptError>& errors);

// The language in a few lines, for --help.
std::string_view ScriptLanguageSummary();

}  // namespace engine
