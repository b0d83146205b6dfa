/*
 * Once per frame Process goes through the touches, the mouse button, the wheel and the pointers
 * that have disappeared, and ends with the hover. Press records in pointers_ what a pointer went
 * down on; Move and Release look that record up by id and do nothing without one. Targets are
 * found by climbing with FindHandler from the first hit of RaycastAll, and Send delivers the
 * calls. Handlers run in the middle of this work, so targets are held as Ref and copied out of the
 * map before a call.
 */
#include "engine/ui/EventSystem.hpp"

#include <algorithm>
#include <set>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/InputScope.hpp"

namespace engine {
namespace {

// The enabled components of `object` that implement H, as weak handles: a handler may
// destroy things while the others wait their turn.
template <class H>
std::vector<Ref<Component>> HandlersOn(const GameObject& object) {
    std::vector<Ref<Component>> out;
    for (const auto& c : object.components()) {
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) {
            out.emplace_back(c.get());
        }
    }
    return out;
}

// Climbs from the hit object to the nearest one with an enabled H. An object with a Canvas is
// still tested itself, but the climb ends there. A null hit gives null.
template <class H>
GameObject* FindHandler(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent()) {
        if (!HandlersOn<H>(*o).empty()) {
            return o;
        }
        if (o->GetComponent<Canvas>()) {
            break;
        }
    }
    return nullptr;
}

// The handlers are listed before the first call and each is checked again just before its own, so
// one that an earlier handler destroyed or disabled is passed over. A target that is gone gets
// nothing.
template <class H, class Call>
void Send(const Ref<GameObject>& target, Call call) {
    if (GameObject* object = target.Get()) {
        for (const Ref<Component>& r : HandlersOn<H>(*object)) {
            if (Component* c = r.Get(); c && c->isActiveAndEnabled()) {
                call(*dynamic_cast<H*>(c));
            }
        }
    }
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    frame_ = engine.scheduler().everyUpdate().Subscribe([this](const Unit&) { Process(); });
}

// The subscription's callback holds `this`, so it must end with the object.
EventSystem::~EventSystem() {
    frame_.Dispose();
}

EventSystem* EventSystem::current() {
    return Engine::HasCurrent() ? Engine::Current().GetModule<EventSystem>() : nullptr;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine_.scene().FindObjectsOfType<Canvas>()) {
        if (c->enabled()) {
            canvases.push_back(c);
        }
    }
    // Scene order reversed first, so that of two canvases on one order the later is on top.
    std::reverse(canvases.begin(), canvases.end());
    // The sort must be stable to keep the reversed order among equals: canvases A(0), B(1), C(0)
    // in the scene become C, B, A, then B, C, A.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->screenOrder > b->screenOrder;
    });
    std::vector<GameObject*> hits;
    for (const Canvas* c : canvases) {
        c->Raycast(screenPoint, hits);
    }
    return hits;
}

// Works on the target alone, without climbing to a parent and without a record in pointers_.
// Handlers are gathered anew for each step, so one disabled by the down call gets neither the up
// nor the click.
void EventSystem::Click(GameObject& target, const PointerEvent& e) {
    Ref<GameObject> object = &target;
    Send<PointerHandler>(object, [&e](PointerHandler& h) { h.OnPointerDown(e); });
    Send<PointerHandler>(object, [&e](PointerHandler& h) { h.OnPointerUp(e); });
    Send<PointerHandler>(object, [&e](PointerHandler& h) { h.OnPointerClick(e); });
}

bool EventSystem::IsPointerOverGameObject() const {
    return !RaycastAll(engine_.input().mousePosition).empty();
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    Touch* touch = engine_.input().FindTouch(fingerId);
    return touch && !RaycastAll(touch->position).empty();
}

void EventSystem::Process() {
    InputState& input = engine_.input();
    std::set<int> present;
    // Copied: a handler may change the snapshot's vector (a test or a tool injecting touches).
    std::vector<Touch> touches = input.touches;
    for (const Touch& t : touches) {
        present.insert(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                Press(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
                Move(t.fingerId, t.position);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                Release(t.fingerId, t.position, true);
                break;
            case TouchPhase::Canceled:
                Release(t.fingerId, t.position, false);
                break;
        }
    }
    constexpr int kMouse = PointerEvent::kMousePointerId;
    // Down and up are tested separately, so a press and lift within one frame still makes a click.
    if (input.mouseDown[0]) {
        Press(kMouse, input.mousePosition);
    } else if (input.mouseHeld[0]) {
        Move(kMouse, input.mousePosition);
    }
    if (input.mouseUp[0]) {
        Release(kMouse, input.mousePosition, true);
    }
    if (!(input.mouseScroll == Vector2{})) {
        std::vector<GameObject*> hits = RaycastAll(input.mousePosition);
        if (!hits.empty()) {
            PointerEvent e{kMouse, input.mousePosition, input.mousePosition, input.mouseScroll};
            // Only the topmost hit is tried: if nothing above it scrolls, the wheel does not reach
            // objects lying underneath.
            Ref<GameObject> target = FindHandler<ScrollHandler>(hits.front());
            Send<ScrollHandler>(target, [&e](ScrollHandler& h) { h.OnScroll(e); });
        }
    }
    // A finger that vanished without ending (a source reset) lets go without a click.
    std::vector<int> lost;
    // Ids are collected first because Release erases from the map being walked. The mouse is left
    // out, as it never appears among the touches.
    for (const auto& [id, pointer] : pointers_) {
        if (id != kMouse && !present.contains(id)) {
            lost.push_back(id);
        }
    }
    for (int id : lost) {
        Release(id, pointers_[id].position, false);
    }
    // Comes last, so it sees whatever this frame's handlers opened, closed or disabled.
    FindHovered(input);
}

void EventSystem::FindHovered(const InputState& input) {
    if (!input.touches.empty()) {
        mouseMoved_ = false;
    } else if (input.mousePosition != lastMouse_ || input.mouseDown[0]) {
        mouseMoved_ = true;
    }
    // Kept up to date during touches too, so a mouse position that changed meanwhile does not
    // count as a move once the fingers are gone.
    lastMouse_ = input.mousePosition;
    hovered_ = nullptr;
    if (!mouseMoved_) {
        return;
    }
    // Looked for every frame: a window may open or close under a mouse at rest.
    std::vector<GameObject*> hits = RaycastAll(input.mousePosition);
    GameObject* handler = hits.empty() ? nullptr : FindHandler<PointerHandler>(hits.front());
    Button* button = handler ? handler->GetComponent<Button>() : nullptr;
    if (IsUsable(button)) {
        hovered_ = button;
    }
}

void EventSystem::Press(int id, Vector2 position) {
    // A second down without a lift first ends the old press, without a click.
    if (pointers_.contains(id)) {
        Release(id, position, false);
    }
    Pointer p;
    p.pressPosition = position;
    p.position = position;
    std::vector<GameObject*> hits = RaycastAll(position);
    if (!hits.empty()) {
        // The press and drag targets are sought separately and may differ, as with a button inside
        // a scroll area. A pointer that hits nothing is still recorded, with both left null.
        p.pressed = FindHandler<PointerHandler>(hits.front());
        p.dragTarget = FindHandler<DragHandler>(hits.front());
    }
    Ref<GameObject> pressed = p.pressed;
    pointers_[id] = p;
    PointerEvent e{id, position, position, {}};
    Send<PointerHandler>(pressed, [&e](PointerHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::Move(int id, Vector2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end() || it->second.position == position) {
        return;
    }
    Pointer& p = it->second;
    // Built before p.position is overwritten, since delta needs the previous position.
    PointerEvent e{id, position, p.pressPosition, position - p.position};
    p.position = position;
    // With a threshold of 10, a press at (100, 100) moved to (106, 108) has gone exactly 10 pixels
    // and starts the drag.
    if (!p.dragging && p.dragTarget && (position - p.pressPosition).Length() >= dragThreshold) {
        p.dragging = true;
        Ref<GameObject> pressed = p.pressed;
        Ref<GameObject> dragTarget = p.dragTarget;
        // Clearing the press keeps Release from sending a second OnPointerUp. When one object
        // takes both press and drag it keeps the press, and gets its up after OnEndDrag.
        if (pressed && !(pressed == dragTarget)) {
            p.pressed = nullptr;
            Send<PointerHandler>(pressed, [&e](PointerHandler& h) { h.OnPointerUp(e); });
        }
        // The drag starts from the press point, so what is dragged stays under the finger.
        e.delta = position - e.pressPosition;
        Send<DragHandler>(dragTarget, [&e](DragHandler& h) { h.OnBeginDrag(e); });
        Send<DragHandler>(dragTarget, [&e](DragHandler& h) { h.OnDrag(e); });
        return;
    }
    if (p.dragging) {
        Ref<GameObject> dragTarget = p.dragTarget;
        Send<DragHandler>(dragTarget, [&e](DragHandler& h) { h.OnDrag(e); });
    }
}

void EventSystem::Release(int id, Vector2 position, bool mayClick) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        return;
    }
    // Copied and erased before any handler runs, so the pointer already counts as lifted during
    // the calls.
    Pointer p = it->second;
    pointers_.erase(it);
    PointerEvent e{id, position, p.pressPosition, position - p.position};
    if (p.dragging) {
        Send<DragHandler>(p.dragTarget, [&e](DragHandler& h) { h.OnEndDrag(e); });
    }
    if (!p.pressed) {
        return;
    }
    Send<PointerHandler>(p.pressed, [&e](PointerHandler& h) { h.OnPointerUp(e); });
    // A cancelled pointer has had its OnPointerUp by now; only the click is withheld. The drag
    // test matters where the press and drag target are the same object.
    if (!mayClick || p.dragging) {
        return;
    }
    // Cast after OnPointerUp, so the click depends on what lies under the point once those
    // handlers have run.
    std::vector<GameObject*> hits = RaycastAll(position);
    if (!hits.empty() && FindHandler<PointerHandler>(hits.front()) == p.pressed.Get()) {
        Send<PointerHandler>(p.pressed, [&e](PointerHandler& h) { h.OnPointerClick(e); });
    }
}

}  // namespace engine
