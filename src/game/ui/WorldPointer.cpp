/*
 * Picks one world cell per frame for pad and keyboard players, draws the target frame on it and
 * taps it on a press. Update is the hub: it hides the frame unless a living player, the right
 * input device and an uncovered play field are all there. It then takes the cell from the stick,
 * which keeps no state, or from the keyboard offset, which is remembered between frames relative
 * to the feet.
 */
#include "game/ui/WorldPointer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/InputScope.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/creatures/Player.hpp"
#include "game/ui/HudPlayer.hpp"

using engine::Input;
using engine::KeyCode;
using engine::Vector2;

namespace {

// How finely the aim walks along the stick's line, looking for the first block.
constexpr float kAimStep = 0.1f;
// The stick's line is long enough to reach every cell in reach; the cells past the reach end it.
constexpr float kAimSlack = 1.0f;

// Cells are centred on whole coordinates, so cell 4 spans 3.5 to 4.5; a half rounds away from
// zero.
Vector2 CellAt(Vector2 point) {
    return {std::round(point.x), std::round(point.y)};
}

// The middle of the cell the feet stand in.
Vector2 FeetCentre(const Player& player) {
    engine::Vector3 feet = player.gameObject()->position();
    // Feet on top of the block in row 2 are at y 2.5; half a cell up gives 3, the middle of the
    // row the player stands in.
    return {feet.x, feet.y + 0.5f};
}

float Facing(const Player& player) {
    return player.GetDirction().x < 0.0f ? -1.0f : 1.0f;
}

bool BlockAt(const Player& player, Vector2 cell) {
    return engine::Physics2D::OverlapPoint(cell, static_cast<uint32_t>(player.blockLayer)) !=
           nullptr;
}

// This frame's press of a movement key as a one-cell step, or zero.
Vector2 KeyStep() {
    auto down = [](KeyCode a, KeyCode b) { return Input::GetKeyDown(a) || Input::GetKeyDown(b); };
    // Opposite keys pressed in the same frame cancel out, and two different axes give a diagonal
    // step.
    return {(down(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) -
                (down(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f),
            (down(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) -
                (down(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f)};
}

}  // namespace

void WorldPointer::Fields(engine::FieldVisitor& v) {
    v.Field("target", target);
}

Vector2 WorldPointer::RestCell(const Player& player) {
    return CellAt(FeetCentre(player) + Vector2{Facing(player), 0.0f});
}

Vector2 WorldPointer::AimedCell(const Player& player, Vector2 aim) {
    // A stick at exactly the dead zone still counts as at rest.
    if (aim.Length() <= kAimDeadZone) {
        return RestCell(player);
    }
    Vector2 origin = FeetCentre(player);
    Vector2 direction = aim.Normalized();
    // With a `clickRaduis` of 4, a full push walks 5 units and a half push 2.5. The cap at 1 keeps
    // a diagonal reading above 1 from lengthening the line.
    float length = std::min(aim.Length(), 1.0f) * (player.clickRaduis + kAimSlack);
    Vector2 aimed = RestCell(player);
    for (float d = kAimStep; d <= length; d += kAimStep) {
        Vector2 cell = CellAt(origin + direction * d);
        if (!player.InTapReach(cell)) {
            break;
        }
        // Taken before the block test, so the block that ends the walk is itself the aim, while a
        // cell out of reach leaves the previous one standing.
        aimed = cell;
        if (BlockAt(player, cell)) {
            break;
        }
    }
    return aimed;
}

Vector2 WorldPointer::KeyCell(const Player& player) const {
    // `keyMoved_` is needed beside the offset: a frame stepped back onto the feet cell has a zero
    // offset too, yet is not at rest.
    return keyMoved_ ? CellAt(FeetCentre(player)) + keyOffset_ : RestCell(player);
}

void WorldPointer::StepKeyTarget(const Player& player) {
    float facing = Facing(player);
    // Checked ahead of Shift, so that turning resets the frame without Shift being held.
    if (facing != facing_) {
        facing_ = facing;
        keyMoved_ = false;
    }
    if (!Input::GetKey(KeyCode::LeftShift)) {
        return;
    }
    Vector2 step = KeyStep();
    if (step == Vector2{}) {
        return;
    }
    // From feet cell (3, 2) facing right the frame rests on (4, 2); Shift with W makes it (4, 3),
    // stored as offset (1, 1). A step out of reach changes nothing.
    Vector2 next = KeyCell(player) + step;
    if (player.InTapReach(next)) {
        keyOffset_ = next - CellAt(FeetCentre(player));
        keyMoved_ = true;
    }
}

bool WorldPointer::OnPlayField() const {
    const engine::InputScope* scope = gameObject()->GetComponent<engine::InputScope>();
    const engine::UINavigation* navigation = engine::UINavigation::current();
    return scope && scope->IsOpen() && navigation && navigation->IsInFront(*this);
}

void WorldPointer::Update() {
    engine::InputDevice device = Input::device();
    Player* player = FindHudPlayer(player_);
    bool pointer = device == engine::InputDevice::Touch || device == engine::InputDevice::Mouse;
    if (pointer || !player || player->isDead || !OnPlayField()) {
        Hide();
        return;
    }
    Vector2 cell;
    bool tap = false;
    if (device == engine::InputDevice::Gamepad) {
        cell = AimedCell(*player, Input::gamepadRightStick());
        tap = Input::GetGamepadButtonDown(engine::GamepadButton::RightTrigger);
    } else {
        // Runs before KeyCell, so a tap in the same frame as a step lands on the new cell.
        StepKeyTarget(*player);
        cell = KeyCell(*player);
        tap = Input::GetKeyDown(KeyCode::K);
    }
    if (tap) {
        player->TapWorld(cell);
    }
    Show(cell);
}

void WorldPointer::Show(Vector2 cell) {
    engine::Image* image = target.Get();
    engine::Camera* camera = engine::Camera::main();
    auto* rt = image ? image->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    // A canvas is found only through the image and its rectangle, so this test covers all three
    // pointers used below.
    if (!camera || !canvas) {
        return;
    }
    // The frame covers the cell exactly, whatever the camera's zoom.
    Vector2 half{0.5f, 0.5f};
    // Cell (4, 2) has corners (3.5, 1.5) and (4.5, 2.5); once converted, their midpoint places the
    // frame and their difference sizes it.
    Vector2 low = canvas->ScreenToCanvasPoint(camera->WorldToScreenPoint(cell - half));
    Vector2 high = canvas->ScreenToCanvasPoint(camera->WorldToScreenPoint(cell + half));
    rt->SetAnchoredPosition((low + high) * 0.5f);
    rt->SetSizeDelta(high - low);
    image->gameObject()->SetActive(true);
}

void WorldPointer::Hide() {
    if (engine::Image* image = target.Get()) {
        image->gameObject()->SetActive(false);
    }
}
