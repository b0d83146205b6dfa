/*
 * Turns SDL's event queue into the engine's input snapshot, and passes window size, pause and quit
 * events on to the engine. Poll takes the events left over from the last frame, then the new ones,
 * and hands them in order to Apply, which maps codes and coordinates and calls the InputState
 * helpers. Apply returns false for a touch, mouse or pad release that falls in the frame of its
 * press; that event and those behind it wait in deferred_ for the next Poll. This relies on
 * BeginFrame clearing the edges between two polls.
 */
#include "engine/input/SdlInputSource.hpp"

#include <algorithm>

#include "engine/Engine.hpp"

namespace engine {
namespace {

// SDL buttons 1/2/3 (left, middle, right) to the engine's 0 (left), 1 (right), 2 (middle).
int EngineButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // Makes Apply drop the side buttons before the number is used as an index.
            return -1;
    }
}

GamepadButton PadButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DPadRight;
        default:
            return GamepadButton::None;
    }
}

float AxisValue(Sint16 value) {
    // The Sint16 range is lopsided: 32767 gives 1, but -32768 falls slightly below -1 and needs
    // the clamp.
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

// A trigger counts as held past half way and lets go below a third, so a finger resting near
// the middle does not chatter. A release in the frame of its press waits a frame, as a button's.
bool PullTrigger(GamepadButton trigger, float value, InputState& state) {
    // A raw 16384 gives just over 0.5 and presses; falling to 12000, about 0.37, changes nothing;
    // 9000, about 0.27, releases.
    constexpr float kPress = 0.5f;
    constexpr float kRelease = 0.3f;
    if (value > kPress) {
        state.PressPad(trigger);
    } else if (value < kRelease && state.padHeld.contains(trigger)) {
        if (state.padDown.contains(trigger)) {
            return false;
        }
        state.ReleasePad(trigger);
    }
    return true;
}

// SDL can also make mouse events out of touches and marks them with this id. The finger events
// already cover them, so without this test a tap would count twice.
bool FromTouch(Uint32 which) {
    return which == SDL_TOUCH_MOUSEID;
}

}  // namespace

std::unique_ptr<SdlInputSource> SdlInputSource::Create(Engine& engine, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL events: ") + SDL_GetError();
        return nullptr;
    }
    auto source = std::unique_ptr<SdlInputSource>(new SdlInputSource(engine));
    // Pads are welcome but not needed: without the subsystem the game plays on without them.
    source->padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return source;
}

SdlInputSource::~SdlInputSource() {
    // Pads are closed while their subsystem is still up. The quits then mirror the successful
    // inits in Create, since SDL counts them; padsReady_ tells whether there is a second one to
    // undo.
    for (auto& [id, pad] : pads_) {
        SDL_GameControllerClose(pad);
    }
    if (padsReady_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

KeyCode SdlInputSource::KeyFromSdl(SDL_Keycode key) {
    // The range tests work because SDL's codes and KeyCode both run without gaps here: SDLK_c is 2
    // past SDLK_a and gives KeyCode::A + 2, which is KeyCode::C. A key inserted inside one of
    // these KeyCode runs would shift the rest.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        // Android's back button arrives as this code and so acts as Escape.
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::LeftShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        default:
            return KeyCode::None;
    }
}

Vector2 SdlInputSource::FingerToPixels(float x, float y) const {
    // SDL gives finger positions as fractions from the top left. On an 800 by 600 screen (0.25,
    // 0.25) becomes (200, 450), with y flipped.
    return {x * static_cast<float>(engine_.screenWidth()),
            (1.0f - y) * static_cast<float>(engine_.screenHeight())};
}

Vector2 SdlInputSource::MouseToPixels(Uint32 windowId, int x, int y) const {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int windowWidth = 0;
    int windowHeight = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    }
    // Mouse events use window units, which may differ from the screen's pixels. With a 400 by 300
    // window and an 800 by 600 screen, (100, 50) scales to (200, 100) and flips to (200, 500). An
    // unknown or empty window keeps the scale of 1, which also avoids dividing by zero.
    if (windowWidth > 0 && windowHeight > 0) {
        scaleX = static_cast<float>(engine_.screenWidth()) / static_cast<float>(windowWidth);
        scaleY = static_cast<float>(engine_.screenHeight()) / static_cast<float>(windowHeight);
    }
    return {static_cast<float>(x) * scaleX,
            static_cast<float>(engine_.screenHeight()) - static_cast<float>(y) * scaleY};
}

void SdlInputSource::Poll(InputState& state) {
    // Leftovers come first because they are older than what SDL still queues. The clear() is
    // needed since a moved-from deque is not promised to be empty, and the loop below tests
    // deferred_.empty().
    std::deque<SDL_Event> pending = std::move(deferred_);
    deferred_.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        pending.push_back(event);
    }
    // Once one event waits, every later one waits too, so their order is kept.
    for (const SDL_Event& e : pending) {
        // The test stops before Apply once something waits. Left button down, up, down in one poll
        // applies the first press and keeps two events; the next poll applies both, as the release
        // no longer meets its own press.
        if (!deferred_.empty() || !Apply(e, state)) {
            deferred_.push_back(e);
        }
    }
}

bool SdlInputSource::Apply(const SDL_Event& e, InputState& state) {
    // Device events are reported as handled and so dropped, not saved for later. Pads plugged in
    // or out, window events and quit go on to the switch below.
    if (devicesIgnored_) {
        switch (e.type) {
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEWHEEL:
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                return true;
            default:
                break;
        }
    }
    switch (e.type) {
        case SDL_FINGERDOWN: {
            // A second down for a known finger would take a new id and leave its first touch with
            // no way to end.
            if (fingers_.contains(e.tfinger.fingerId)) {
                return true;
            }
            // SDL's own finger ids can be large and arbitrary; fingers_ ties one to a small engine
            // id until the finger lifts.
            int id = state.FreeFingerId();
            fingers_[e.tfinger.fingerId] = id;
            state.BeginTouch(id, FingerToPixels(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it != fingers_.end()) {
                state.MoveTouch(it->second, FingerToPixels(e.tfinger.x, e.tfinger.y));
            }
            return true;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) {
                return true;
            }
            const Touch* t = state.FindTouch(it->second);
            // Ending the touch now would overwrite Began and hide the start of the tap. The entry
            // in fingers_ stays for the retry in the next poll.
            if (t && t->phase == TouchPhase::Began) {
                return false;
            }
            state.EndTouch(it->second, FingerToPixels(e.tfinger.x, e.tfinger.y));
            fingers_.erase(it);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (!FromTouch(e.motion.which)) {
                state.mousePosition = MouseToPixels(e.motion.windowID, e.motion.x, e.motion.y);
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = EngineButton(e.button.button);
            if (FromTouch(e.button.which) || button < 0) {
                return true;
            }
            // Returns before the position is changed, so the pointer also stays where it was for
            // this frame. The test above has already ruled out a negative index.
            if (e.type == SDL_MOUSEBUTTONUP && state.mouseDown[button]) {
                return false;
            }
            state.mousePosition = MouseToPixels(e.button.windowID, e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                state.PressMouse(button);
            } else {
                state.ReleaseMouse(button);
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (!FromTouch(e.wheel.which)) {
                state.mouseScroll += {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
            }
            return true;
        case SDL_KEYDOWN:
            if (KeyCode key = KeyFromSdl(e.key.keysym.sym); key != KeyCode::None && !e.key.repeat) {
                state.PressKey(key);
            }
            return true;
        case SDL_KEYUP:
            // A key release is not held back: press and release in one frame set both edges, and
            // GetKey is then false in that frame.
            if (KeyCode key = KeyFromSdl(e.key.keysym.sym); key != KeyCode::None) {
                state.ReleaseKey(key);
            }
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // The added event carries a device index but the removed event an instance id, so
                // pads_ is keyed by the instance id read from the opened pad.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (!pads_.emplace(id, pad).second) {
                    // This pad is in the map already. SDL counts opens, so closing gives back the
                    // extra one and the stored pointer stays valid.
                    SDL_GameControllerClose(pad);
                }
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                // A pad pulled out mid-press lets go of everything it held.
                std::set<GamepadButton> held = state.padHeld;
                // Loops over a copy because ReleasePad erases from padHeld, which would invalidate
                // the iterator.
                for (GamepadButton b : held) {
                    state.ReleasePad(b);
                }
                state.padStick = {};
                state.padRightStick = {};
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton button = PadButtonFromSdl(e.cbutton.button);
            if (button == GamepadButton::None) {
                return true;
            }
            if (e.type == SDL_CONTROLLERBUTTONUP && state.padDown.contains(button)) {
                return false;
            }
            if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                state.PressPad(button);
            } else {
                state.ReleasePad(button);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            // SDL's y grows downwards; the snapshot's grows upwards like the screen's.
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    state.padStick.x = AxisValue(e.caxis.value);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // Fully up is -32768 raw, clamped to -1 and negated to 1.
                    state.padStick.y = -AxisValue(e.caxis.value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    state.padRightStick.x = AxisValue(e.caxis.value);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    state.padRightStick.y = -AxisValue(e.caxis.value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    return PullTrigger(e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                           ? GamepadButton::LeftTrigger
                                           : GamepadButton::RightTrigger,
                                       AxisValue(e.caxis.value), state);
                default:
                    break;
            }
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                engine_.SetScreenSize(e.window.data1, e.window.data2);
            }
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
            engine_.ApplicationPause(true);
            return true;
        case SDL_APP_DIDENTERFOREGROUND:
            engine_.ApplicationPause(false);
            return true;
        case SDL_QUIT:
            // A quit queued behind a waiting release is held with it and takes effect in a later
            // poll.
            engine_.Quit(0);
            return true;
        default:
            // Unknown events count as handled; false would park them and hold up what follows.
            return true;
    }
}

}  // namespace engine
