// The swing of the player's attack, drawn where it reaches: a slash picture stretched over the
// attack box, mirrored to the facing, that fades out over `duration` seconds of game time. It
// sits on a child of the player, so it follows a player who swings on the run. It only shows;
// what the swing hits is decided by the attack itself.
#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Component.hpp"

class SwingReach : public engine::Component {
  public:
    float duration = 0.15f;

    SwingReach() { WantUpdate(); }

    // Shows the swing over the box of `size` centred on the world point `centre`, facing the
    // sign of `facingX`.
    void Show(engine::Vector2 centre, engine::Vector2 size, float facingX);
    bool showing() const { return timeLeft_ > 0.0f; }

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::Ref<engine::SpriteRenderer> sprite_;
    // The sprite's own alpha, read at the first swing: the fade starts there.
    float startAlpha_ = -1.0f;
    float timeLeft_ = 0.0f;
};
