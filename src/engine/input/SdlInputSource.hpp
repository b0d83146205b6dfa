// Fills the frame snapshot from SDL's event queue: fingers (SDL finger ids mapped to the
// smallest free engine finger id), the mouse (touch-synthesised mouse events are dropped, so a
// finger never counts twice), keys (repeats dropped), game controllers through SDL's
// game-controller API (opened as they are plugged in; buttons and the left stick), and the
// application events: quit,
// window resize and going to / coming back from the background. Positions are turned into
// pixels with the origin at the lower-left corner. An event that would end a press begun in
// the same frame (a finger or button down and up between two frames) waits for the next frame,
// so game code always sees the press. The source does not create the window; it needs only
// SDL's event subsystem, which it initialises itself.
#pragma once

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/input/Input.hpp"

namespace engine {

class Engine;

class SdlInputSource final : public InputSource {
  public:
    // Null, with the reason in `error`, when SDL's event subsystem cannot start.
    static std::unique_ptr<SdlInputSource> Create(Engine& engine, std::string& error);
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    void Poll(InputState& state) override;
    // Drops fingers, the mouse and keys but still answers the window and the application
    // (quit, resize, background): a script drives the input while the window stays usable.
    void SetDevicesIgnored(bool ignored) { devicesIgnored_ = ignored; }

    // The engine key of an SDL key code; None for keys the engine does not name.
    static KeyCode KeyFromSdl(SDL_Keycode key);

  private:
    explicit SdlInputSource(Engine& engine) : engine_(engine) {}
    // False when the event must wait for the next frame.
    bool Apply(const SDL_Event& event, InputState& state);
    Vector2 FingerToPixels(float x, float y) const;
    // Window coordinates are in points; the screen counts drawable pixels, more of them on a
    // high-density display (a phone's browser).
    Vector2 MouseToPixels(Uint32 windowId, int x, int y) const;

    Engine& engine_;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool padsReady_ = false;
    std::deque<SDL_Event> deferred_;
    bool devicesIgnored_ = false;
};

}  // namespace engine
