// The keyboard's and the gamepad's way into the interface. Each frame, right after the event
// system has dispatched the pointers, it finds the window in front (the topmost open
// InputScope, by drawing order) and lets that window alone have the keys and pads:
//   - Escape and a pad's Start press the scope's cancel button; in a navigable scope so does B.
//     An overlay scope above the one in front (a notice) takes Escape and Start first.
//   - In a navigable scope the arrow keys, the pad's d-pad and its left stick move a focus
//     between the usable buttons (to the nearest one in that direction), Return, Space and A
//     press the focused one. The first move only shows the focus (at `firstSelected`, else the
//     top-left button); a touch or a click hides it again, so only pad and keyboard players see
//     it.
//   - A window covered by another remembers where its focus was (or the button the mouse
//     opened the other one with); when it is in front again the focus goes back there, shown
//     at once to a player on the keys or a pad, so the next Return goes on where they left off.
// The scope it found stays "in front" for the rest of the frame, so game code asks IsInFront
// and a key that opened a window in this frame is not read again by that window.
#pragma once

#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/InputScope.hpp"

namespace engine {

class UINavigation final : public EngineModule {
  public:
    // The stick counts as pushed beyond this; held, it repeats a move after a pause.
    static constexpr float kStickThreshold = 0.5f;
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.15f;

    explicit UINavigation(Engine& engine);
    ~UINavigation() override;

    static UINavigation* current();

    // The scope in front after this frame's UI step; null when no scope is open.
    InputScope* front() const { return front_.Get(); }
    // Whether `component` belongs to the window in front. Without any open scope everything is.
    bool IsInFront(const Component& component) const;

    // The button that has the focus of the keyboard or a pad; null while none has it.
    Button* selected() const { return selected_.Get(); }

    // Presses, releases and clicks a button the way a finger on it would.
    static void Press(Button& button);

    // Scopes sign in when they wake and out when they are destroyed.
    void Register(InputScope& scope);
    void Unregister(InputScope& scope);

  private:
    struct Entry {
        Ref<InputScope> scope;
        // Where the focus was when another window covered this one.
        Ref<Button> remembered;
    };
    void Process();
    // The front changed from `from` to `to`: `from` keeps its focus, `to` gets its own back.
    void SwitchFront(InputScope* from, InputScope* to);
    Entry* EntryOf(const InputScope* scope);
    // The button the first push shows in `scope`: the remembered one, else `firstSelected`,
    // else the top-left one; null when it has none usable.
    Button* StartingFocus(InputScope& scope, const std::vector<Button*>& candidates);
    // The topmost open scope; overlays count only when `withOverlays`.
    InputScope* FindFront(bool withOverlays) const;
    // This frame's push of the arrows, d-pad or stick as a unit step, or zero.
    Vector2 NavigationStep();
    void MoveFocus(InputScope& scope, Vector2 direction);
    std::vector<Button*> Candidates(const InputScope& scope) const;

    Engine& engine_;
    Disposable frame_;
    std::vector<Entry> scopes_;
    Ref<InputScope> front_;
    Ref<Button> selected_;
    // The last button the mouse rested on in the window in front.
    Ref<Button> pointed_;
    // The last one to use the interface was on the keys or a pad, not a finger or the mouse.
    bool keyboardMode_ = false;
    Vector2 heldDirection_{};
    float repeatIn_ = 0.0f;
};

}  // namespace engine
