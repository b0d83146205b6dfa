/*
 * Polls the keys, pads and pointers once per scheduler update and turns them into focus moves and
 * button presses for a single window. Process drives it all: it picks the front scope from
 * scopes_, hands the focus over if that scope changed, lets pointers clear the focus, and only
 * then reads cancel, movement and submit. The focus is a screen-space matter: the buttons are
 * compared by the pixel centres of their rectangles, so layout alone decides where a push leads.
 * Scopes and buttons are held through Ref and fetched anew with Get, with null meaning there is
 * none.
 */
#include "engine/ui/UINavigation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"

namespace engine {
namespace {

// A scope with no rectangle or no canvas counts as order 0, so it competes with the scopes on
// order 0 canvases by scene place alone.
int ScreenOrderOf(const InputScope& scope) {
    RectTransform* rt = scope.gameObject()->GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    return canvas ? canvas->screenOrder : 0;
}

// Where an object comes in the scene's order (depth first, a parent before its children): its
// sibling indices from the top of the scene down to it. Empty when it is not in `scene`.
std::vector<int> ScenePlaceOf(const GameObject& object, const Scene& scene) {
    // Empty can only mean a foreign scene, since an object in the scene yields at least its own
    // index. FindFront relies on that to skip such scopes.
    if (object.scene() != &scene) {
        return {};
    }
    std::vector<int> place;
    // The climb collects the deepest index first, hence the reversal. Root first, the vectors
    // compare in drawing order: {0,2} < {0,2,1} < {0,3}, a parent before its child and the child
    // before the parent's next sibling.
    for (const GameObject* o = &object; o; o = o->parent()) {
        place.push_back(o->GetSiblingIndex());
    }
    std::reverse(place.begin(), place.end());
    return place;
}

Vector2 CentreOf(const Button& button) {
    RectTransform* rt = button.gameObject()->GetComponent<RectTransform>();
    return rt ? rt->screenRect().center() : Vector2{};
}

// Where a player can see it: on screen and inside every scroll area around it.
bool Visible(const Button& button) {
    // Only the centre is tested, so a button half cut off by a scroll area still counts while its
    // middle shows.
    Vector2 centre = CentreOf(button);
    const Engine& engine = Engine::Current();
    Rect screen{0.0f, 0.0f, static_cast<float>(engine.screenWidth()),
                static_cast<float>(engine.screenHeight())};
    if (!screen.Contains(centre)) {
        return false;
    }
    for (GameObject* o = button.gameObject()->parent(); o; o = o->parent()) {
        ScrollRect* scroll = o->GetComponent<ScrollRect>();
        RectTransform* rt = o->GetComponent<RectTransform>();
        // A disabled scroll area, or one without a rectangle, hides nothing here.
        if (scroll && scroll->enabled() && rt && !rt->screenRect().Contains(centre)) {
            return false;
        }
    }
    return true;
}

bool AnyDown(const InputState& input, std::initializer_list<KeyCode> keys,
             std::initializer_list<GamepadButton> pads) {
    for (KeyCode k : keys) {
        if (input.keysDown.contains(k)) {
            return true;
        }
    }
    for (GamepadButton b : pads) {
        if (input.padDown.contains(b)) {
            return true;
        }
    }
    return false;
}

// Reads the held sets, not the down sets as AnyDown does: NavigationStep must see a key on every
// frame it is held to time the repeats.
bool AnyHeld(const InputState& input, KeyCode key, GamepadButton pad) {
    return input.keysHeld.contains(key) || input.padHeld.contains(pad);
}

}  // namespace

UINavigation::UINavigation(Engine& engine) : engine_(engine) {
    frame_ = engine.scheduler().everyUpdate().Subscribe([this](const Unit&) { Process(); });
}

UINavigation::~UINavigation() {
    // The subscription captures `this`, so it has to end before the object does.
    frame_.Dispose();
}

UINavigation* UINavigation::current() {
    return Engine::HasCurrent() ? Engine::Current().GetModule<UINavigation>() : nullptr;
}

bool UINavigation::IsInFront(const Component& component) const {
    InputScope* scope = front();
    return !scope || scope->Holds(*component.gameObject());
}

void UINavigation::Press(Button& button) {
    // Position and press position are the same point, so the click carries no movement between
    // them.
    PointerEvent e{PointerEvent::kNavigationPointerId, {}, {}, {}};
    e.position = e.pressPosition = CentreOf(button);
    // Every handler of the object hears it, as with a finger: a hold hook beside the button too.
    EventSystem::Click(*button.gameObject(), e);
}

void UINavigation::Register(InputScope& scope) {
    scopes_.push_back({&scope, {}});
}

void UINavigation::Unregister(InputScope& scope) {
    // Entries whose scope no longer resolves are swept out along with the one leaving.
    std::erase_if(scopes_, [&](const Entry& e) { return !e.scope || e.scope.Get() == &scope; });
}

// The pointer leads into scopes_, so it must not be kept across Register or Unregister.
UINavigation::Entry* UINavigation::EntryOf(const InputScope* scope) {
    // Without the test for null, a null `scope` would match an entry whose own reference has gone
    // null.
    auto it = std::find_if(scopes_.begin(), scopes_.end(),
                           [&](const Entry& e) { return scope && e.scope.Get() == scope; });
    return it == scopes_.end() ? nullptr : &*it;
}

InputScope* UINavigation::FindFront(bool withOverlays) const {
    // Canvases stack by their screen order; within one, scene order is drawing order (a later
    // object lies on top).
    InputScope* best = nullptr;
    int bestOrder = 0;
    std::vector<int> bestPlace;
    for (const Entry& entry : scopes_) {
        InputScope* scope = entry.scope.Get();
        if (!scope || !scope->IsOpen() || (scope->overlay && !withOverlays)) {
            continue;
        }
        std::vector<int> place = ScenePlaceOf(*scope->gameObject(), engine_.scene());
        if (place.empty()) {
            continue;
        }
        int order = ScreenOrderOf(*scope);
        if (!best || order > bestOrder || (order == bestOrder && place > bestPlace)) {
            best = scope;
            bestOrder = order;
            bestPlace = std::move(place);
        }
    }
    return best;
}

std::vector<Button*> UINavigation::Candidates(const InputScope& scope) const {
    std::vector<Button*> all;
    scope.gameObject()->GetComponentsInChildren<Button>(all);
    std::vector<Button*> out;
    for (Button* button : all) {
        if (IsUsable(button) && Visible(*button)) {
            out.push_back(button);
        }
    }
    return out;
}

// One axis at a time, horizontal first: a stick at (0.6, 0.9) gives a step to the right, not up.
Vector2 UINavigation::NavigationStep() {
    const InputState& input = engine_.input();
    Vector2 held{};
    if (AnyHeld(input, KeyCode::RightArrow, GamepadButton::DPadRight) ||
        input.padStick.x > kStickThreshold) {
        held.x = 1.0f;
    } else if (AnyHeld(input, KeyCode::LeftArrow, GamepadButton::DPadLeft) ||
               input.padStick.x < -kStickThreshold) {
        held.x = -1.0f;
    } else if (AnyHeld(input, KeyCode::UpArrow, GamepadButton::DPadUp) ||
               input.padStick.y > kStickThreshold) {
        held.y = 1.0f;
    } else if (AnyHeld(input, KeyCode::DownArrow, GamepadButton::DPadDown) ||
               input.padStick.y < -kStickThreshold) {
        held.y = -1.0f;
    }
    if (held == Vector2{}) {
        // Forgetting the direction on release makes the next push act at once, even in the same
        // direction.
        heldDirection_ = {};
        return {};
    }
    if (held != heldDirection_) {
        heldDirection_ = held;
        // Held from time 0, a direction steps at 0, then at about 0.4, 0.55 and 0.7 seconds.
        repeatIn_ = kRepeatDelay;
        return held;
    }
    // Unscaled time keeps the repeat running while game time is stopped.
    repeatIn_ -= engine_.unscaledDeltaTime();
    if (repeatIn_ > 0.0f) {
        return {};
    }
    // Adding rather than assigning carries the overshoot over: from -0.01 the next wait is 0.14,
    // so the pace does not drift with the frame rate.
    repeatIn_ += kRepeatInterval;
    return held;
}

Button* UINavigation::StartingFocus(InputScope& scope, const std::vector<Button*>& candidates) {
    // Being a candidate is required, so a remembered button that has since been disabled or
    // scrolled out of sight falls through to the next choice.
    auto usable = [&](Button* b) {
        return b && std::find(candidates.begin(), candidates.end(), b) != candidates.end();
    };
    Entry* entry = EntryOf(&scope);
    if (entry && usable(entry->remembered.Get())) {
        return entry->remembered.Get();
    }
    if (usable(scope.firstSelected.Get())) {
        return scope.firstSelected.Get();
    }
    Button* first = nullptr;
    for (Button* b : candidates) {
        Vector2 c = CentreOf(*b);
        Vector2 best = first ? CentreOf(*first) : Vector2{};
        // Centres within one pixel of height count as one row, where the leftmost wins: (100,
        // 499.5) replaces (300, 500).
        if (!first || c.y > best.y + 1.0f || (std::fabs(c.y - best.y) <= 1.0f && c.x < best.x)) {
            first = b;
        }
    }
    return first;
}

void UINavigation::SwitchFront(InputScope* from, InputScope* to) {
    if (Entry* left = EntryOf(from)) {
        // A click that opened the window now in front was on the button last under the mouse.
        Button* pointed = pointed_.Get();
        // Read before selected_ is cleared below. With neither a focus nor a pointed button in the
        // window being left, this stores null and wipes any older memory.
        left->remembered =
            selected() ? selected()
                       : (pointed && from->Holds(*pointed->gameObject()) ? pointed : nullptr);
    }
    selected_ = nullptr;
    Entry* back = EntryOf(to);
    // A non-null `back` also proves `to` is non-null, which makes reading its `navigable`
    // possible.
    if (back && keyboardMode_ && to->navigable && IsUsable(back->remembered.Get()) &&
        Visible(*back->remembered.Get())) {
        selected_ = back->remembered.Get();
    }
}

void UINavigation::MoveFocus(InputScope& scope, Vector2 direction) {
    std::vector<Button*> candidates = Candidates(scope);
    Button* current = selected();
    bool currentValid =
        current && std::find(candidates.begin(), candidates.end(), current) != candidates.end();
    if (!currentValid) {
        // The first push shows where the focus is rather than moving it.
        selected_ = StartingFocus(scope, candidates);
        return;
    }
    // The nearest button ahead, straying sideways counting double.
    Vector2 from = CentreOf(*current);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : candidates) {
        Vector2 offset = CentreOf(*b) - from;
        // The dot product with the unit step is the distance ahead, the cross product below the
        // distance aside. Moving right, a button at offset (100, 40) scores 100 + 2 * 40 = 180 and
        // loses to one at (150, 0), which scores 150.
        float ahead = offset.x * direction.x + offset.y * direction.y;
        // Buttons behind, or no more than a pixel ahead, are out. If none remains the focus stays
        // put; it does not wrap around.
        if (b == current || ahead <= 1.0f) {
            continue;
        }
        float aside = std::fabs(offset.x * direction.y - offset.y * direction.x);
        float score = ahead + 2.0f * aside;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best) {
        selected_ = best;
    }
}

void UINavigation::Process() {
    const InputState& input = engine_.input();
    // Taken before front_ is overwritten, as SwitchFront needs to know which window was left.
    InputScope* previous = front();
    front_ = FindFront(false);
    InputScope* scope = front();
    InputScope* top = FindFront(true);
    if (scope != previous) {
        SwitchFront(previous, scope);
    }
    if (!scope || !scope->navigable) {
        selected_ = nullptr;
    }
    // Pointers take over from the focus.
    if (input.mouseDown[0] ||
        (!input.touches.empty() && input.touches.front().phase == TouchPhase::Began)) {
        selected_ = nullptr;
        // Leaving keyboard mode also stops SwitchFront from showing a remembered focus when a
        // window comes back.
        keyboardMode_ = false;
    }
    bool escape = AnyDown(input, {KeyCode::Escape}, {GamepadButton::Start});
    // `top` differs from `scope` only when an overlay lies above it. If that overlay has no usable
    // cancel button, Escape goes on to the scope below.
    if (top && top != scope) {
        if (escape && IsUsable(top->cancelButton.Get())) {
            keyboardMode_ = true;
            Press(*top->cancelButton.Get());
            front_ = FindFront(false);
            // Returning here keeps the same Escape from also cancelling the window underneath.
            return;
        }
    }
    if (!scope) {
        return;
    }
    // What the mouse rests on in the window in front, before a click on it opens another.
    EventSystem* events = EventSystem::current();
    Button* hovered = events ? events->hovered() : nullptr;
    if (hovered && scope->Holds(*hovered->gameObject())) {
        pointed_ = hovered;
    }
    bool navigable = scope->navigable;
    // A focus the player has not seen yet is only shown, even by a key pressed with the arrows.
    bool focusShown = selected() != nullptr;
    Vector2 step = navigable ? NavigationStep() : Vector2{};
    if (step != Vector2{}) {
        keyboardMode_ = true;
        MoveFocus(*scope, step);
    }
    bool cancel = escape || (navigable && input.padDown.contains(GamepadButton::B));
    bool submit =
        navigable && AnyDown(input, {KeyCode::Return, KeyCode::Space}, {GamepadButton::A});
    Button* pressed = nullptr;
    // Cancel wins when both arrive in one frame.
    if (cancel) {
        pressed = scope->cancelButton.Get();
    } else if (submit) {
        pressed = focusShown ? selected() : nullptr;
        if (!selected()) {
            // A submit with no focus presses nothing. The zero direction is harmless, because
            // without a current button MoveFocus only picks the starting one.
            MoveFocus(*scope, {});
        }
    }
    if (cancel || submit) {
        keyboardMode_ = true;
    }
    if (IsUsable(pressed)) {
        Press(*pressed);
        // The press may have opened or closed a window; the rest of the frame sees the result.
        front_ = FindFront(false);
        if (front() != scope) {
            // Handing over now leaves front_ and the focus in agreement, so the next Process sees
            // no change and does not switch a second time.
            SwitchFront(scope, front());
        }
    }
}

}  // namespace engine
