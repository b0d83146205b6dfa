// A finger on the world for the players who have none: a pad's and a keyboard's. The HUD shows a
// target frame on one cell near the player, and a press taps that cell by the very rules of a
// finger's tap: the same reach, the same blocks broken, the same item placed.
//
// At rest the frame stands on the cell the player faces, at the feet. The pad's right stick
// points it: it runs from the middle of the feet cell along the stick, as far as the stick is
// pushed out to the edge of the reach, and stops on the first block it meets, so pushing towards
// a block beside the feet aims at that block and not at the cell above it. On the keyboard,
// Shift with a movement key steps the frame one cell that way (within reach; the frame keeps its
// place beside the player as it walks, and goes back to rest when the player turns). The right
// trigger or K taps the cell.
//
// The frame shows only while a pad or the keyboard is in use on the play field: from their
// first input after a touch or a click, and while the HUD is the window in front.
#pragma once

#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/Image.hpp"

class Player;

class WorldPointer : public engine::Component {
  public:
    // The right stick aims once pushed past this.
    static constexpr float kAimDeadZone = 0.3f;

    engine::Ref<engine::Image> target;

    WorldPointer() { WantUpdate(); }

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // The cell the target is on for `player` and the right stick at `aim`, always in reach.
    static engine::Vector2 AimedCell(const Player& player, engine::Vector2 aim);
    // The cell the player faces, at the feet: where the target rests.
    static engine::Vector2 RestCell(const Player& player);
    // The cell the keyboard's target is on now.
    engine::Vector2 KeyCell(const Player& player) const;

  private:
    bool OnPlayField() const;
    // Shift with the movement keys steps the keyboard's target; turning puts it back at rest.
    void StepKeyTarget(const Player& player);
    void Show(engine::Vector2 cell);
    void Hide();

    engine::Ref<Player> player_;
    // The keyboard's target as cells from the player's feet cell; zero while at rest.
    engine::Vector2 keyOffset_{};
    bool keyMoved_ = false;
    float facing_ = 1.0f;
};
