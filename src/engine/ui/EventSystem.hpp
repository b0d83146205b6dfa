// Turns the frame's pointers into UI events and answers what lies under a point. It is an
// engine module, made with the engine, so every run has exactly one and no scene needs to
// carry it. Events are dispatched at the start of each frame's update (the engine makes it
// the first subscriber of the per-frame stream), so the game's per-frame code and Update hooks
// see the same frame's input after the UI has had it.
//
// Pointers are the touches (by finger id) and the mouse's primary button. A pointer going
// down presses the nearest PointerHandler from the topmost object hit upwards; lifting it
// releases that press and, if it lifts over the same handler, clicks. Moving more than
// `dragThreshold` pixels with a DragHandler above the hit starts a drag, which takes the
// pointer over: the press is released without a click. A cancelled touch never clicks. The
// mouse wheel goes to the nearest ScrollHandler above what the mouse is over. The usable button
// under a moved mouse is the hovered one, which the canvas shows; a touch hides it again, so
// fingers never leave a hover behind.
//
// The topmost object is decided by drawing order: canvases by `screenOrder` (later ones in
// the scene on top when equal), within a canvas a child above its parent and a later sibling
// above an earlier one. Only active objects with an enabled raycast-target graphic are hit,
// and never outside a scroll area that clips them.
#pragma once

#include <map>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/PointerEvents.hpp"

namespace engine {

class EventSystem final : public EngineModule {
  public:
    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    // The running engine's event system.
    static EventSystem* current();

    float dragThreshold = 10.0f;

    // Whether the mouse pointer is over a UI object.
    bool IsPointerOverGameObject() const;
    // Whether the touch of this finger is over a UI object (false when no such touch).
    bool IsPointerOverGameObject(int fingerId) const;
    // The UI objects under a screen point, topmost first.
    std::vector<GameObject*> RaycastAll(Vector2 screenPoint) const;
    // Presses, releases and clicks `target`'s pointer handlers, as a pointer going down and up
    // on it would (the keyboard's and pads' way to press a button).
    static void Click(GameObject& target, const PointerEvent& e);
    // The usable button the mouse rests over (as of this frame's dispatch); null while the
    // mouse has not moved since the last touch, or is over no button.
    Button* hovered() const { return hovered_.Get(); }

  private:
    struct Pointer {
        Ref<GameObject> pressed;
        Ref<GameObject> dragTarget;
        Vector2 pressPosition;
        Vector2 position;
        bool dragging = false;
    };
    void Process();
    void Press(int id, Vector2 position);
    void Move(int id, Vector2 position);
    void Release(int id, Vector2 position, bool mayClick);
    void FindHovered(const InputState& input);

    Engine& engine_;
    Disposable frame_;
    std::map<int, Pointer> pointers_;
    Ref<Button> hovered_;
    Vector2 lastMouse_{};
    bool mouseMoved_ = false;
};

}  // namespace engine
