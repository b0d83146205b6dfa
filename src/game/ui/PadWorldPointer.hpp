// A pad player's finger on the world. A pad has no pointer, so the HUD shows a target frame on
// one cell near the player: the right stick aims it (its direction, and how far it is pushed
// out to the edge of the tap reach), and with the stick let go it rests on the cell the player
// faces, at the feet. The right trigger taps that cell, by the very rules of a finger's tap:
// the same reach, the same blocks broken, the same item placed.
//
// The frame shows only while a pad is in use on the play field: from the first pad input after
// a touch or a click, and while the HUD is the window in front.
#pragma once

#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/Image.hpp"

class Player;

class PadWorldPointer : public engine::Component {
  public:
    // The right stick aims once pushed past this.
    static constexpr float kAimDeadZone = 0.3f;

    engine::Ref<engine::Image> target;

    PadWorldPointer() { WantUpdate(); }

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // The cell the target is on for `player` and the right stick at `aim`, always in reach.
    static engine::Vector2 AimedCell(const Player& player, engine::Vector2 aim);

  private:
    // Follows which device the player last used: a pad, or a finger or the mouse.
    void FollowDevice();
    bool OnPlayField() const;
    void Show(engine::Vector2 cell);
    void Hide();

    engine::Ref<Player> player_;
    bool padInUse_ = false;
};
