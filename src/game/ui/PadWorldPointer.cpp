/*
 * Each frame decides whether a pad is in use, picks a world cell from the right stick, taps it on
 * the trigger and lays the target frame over it. The device choice is kept between frames, while
 * the cell is worked out anew. The frame is hidden whenever the pad, a living player or the play
 * field is missing.
 */
#include "game/ui/PadWorldPointer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/InputScope.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/creatures/Player.hpp"
#include "game/ui/HudPlayer.hpp"

using engine::Vector2;

namespace {

// How finely the aim steps back from the stick's reach to the nearest cell still in reach.
constexpr float kAimStep = 0.1f;

// Cells are centred on whole coordinates, so (2.6, 1.2) lies in cell (3, 1).
Vector2 CellAt(Vector2 point) {
    return {std::round(point.x), std::round(point.y)};
}

}  // namespace

void PadWorldPointer::Fields(engine::FieldVisitor& v) {
    v.Field("target", target);
}

Vector2 PadWorldPointer::AimedCell(const Player& player, Vector2 aim) {
    if (aim.Length() <= kAimDeadZone) {
        engine::Vector3 feet = player.gameObject()->position();
        float facing = player.GetDirction().x < 0.0f ? -1.0f : 1.0f;
        // The half step up moves from the feet into the cell they stand in: feet at y 2.5, the
        // lower edge of row 3, give row 3. A facing of zero counts as right.
        return CellAt({feet.x + facing, feet.y + 0.5f});
    }
    Vector2 centre = player.TapReachCentre();
    // Direction and length are used apart, so a half push aims half as far: length 0.5 with a
    // clickRaduis of 4 starts the search at distance 2. Lengths above 1 count as 1.
    Vector2 direction = aim.Normalized();
    // Pushed all the way, the target stands at the edge of the reach; rounding to a cell may
    // step outside it, so the aim comes back until the cell is in reach.
    for (float d = std::min(aim.Length(), 1.0f) * player.clickRaduis; d > 0.0f; d -= kAimStep) {
        Vector2 cell = CellAt(centre + direction * d);
        if (player.InTapReach(cell)) {
            return cell;
        }
    }
    // Reached only when no step outward found a cell in reach, or when clickRaduis is zero and
    // there was no step.
    return CellAt(centre);
}

void PadWorldPointer::FollowDevice() {
    const engine::InputState& input = engine::Engine::Current().input();
    // A press wins over pad input in the same frame. Only new presses count, not a held button or
    // a moving mouse, and with no input from either side the last device stays in use.
    bool pointer = input.mouseDown[0] ||
                   std::any_of(input.touches.begin(), input.touches.end(),
                               [](const auto& t) { return t.phase == engine::TouchPhase::Began; });
    if (pointer) {
        padInUse_ = false;
    } else if (!input.padDown.empty() || input.padStick.Length() > kAimDeadZone ||
               input.padRightStick.Length() > kAimDeadZone) {
        padInUse_ = true;
    }
}

bool PadWorldPointer::OnPlayField() const {
    const engine::InputScope* scope = gameObject()->GetComponent<engine::InputScope>();
    const engine::UINavigation* navigation = engine::UINavigation::current();
    // A missing scope or navigation means no here, unlike UIBase::IsInFront, which says yes
    // without a navigation.
    return scope && scope->IsOpen() && navigation && navigation->IsInFront(*this);
}

void PadWorldPointer::Update() {
    // Runs before any early return, so the device in use is tracked even while the frame is
    // hidden.
    FollowDevice();
    Player* player = FindHudPlayer(player_);
    if (!padInUse_ || !player || player->isDead || !OnPlayField()) {
        Hide();
        return;
    }
    Vector2 cell = AimedCell(*player, engine::Input::gamepadRightStick());
    if (engine::Input::GetGamepadButtonDown(engine::GamepadButton::RightTrigger)) {
        // Taps the same cell that Show marks below, so the frame and the tap agree within the
        // frame.
        player->TapWorld(cell);
    }
    Show(cell);
}

void PadWorldPointer::Show(Vector2 cell) {
    engine::Image* image = target.Get();
    engine::Camera* camera = engine::Camera::main();
    auto* rt = image ? image->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!camera || !canvas) {
        return;
    }
    // The frame covers the cell exactly, whatever the camera's zoom.
    Vector2 half{0.5f, 0.5f};
    // Cell (3, 1) spans (2.5, 0.5) to (3.5, 1.5). Projecting both corners, rather than the centre,
    // yields the size as well as the position.
    Vector2 low = canvas->ScreenToCanvasPoint(camera->WorldToScreenPoint(cell - half));
    Vector2 high = canvas->ScreenToCanvasPoint(camera->WorldToScreenPoint(cell + half));
    rt->SetAnchoredPosition((low + high) * 0.5f);
    rt->SetSizeDelta(high - low);
    // Activated last, so the frame does not appear at its previous place.
    image->gameObject()->SetActive(true);
}

void PadWorldPointer::Hide() {
    if (engine::Image* image = target.Get()) {
        image->gameObject()->SetActive(false);
    }
}
