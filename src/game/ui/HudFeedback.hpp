// What the HUD shows of the player's body beyond the health bar: a shade over the attack
// button that shrinks as the attack's cooldown runs out, and a flash of the heart (red, a
// little larger, easing back) whenever health drops. It only reads the player; every rule of
// the HUD stays with the HUD.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/Image.hpp"

class Player;

class HudFeedback : public engine::Component {
  public:
    static constexpr float kHeartFlashSeconds = 0.35f;
    static constexpr float kHeartGrowth = 0.3f;
    static constexpr engine::Color kHeartFlashColor{1.0f, 0.25f, 0.25f, 1.0f};

    engine::Ref<engine::Image> attackCooldown;
    engine::Ref<engine::Image> heart;

    HudFeedback() { WantUpdate(); }

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void ShowHeart(float hp);

    engine::Ref<Player> player_;
    float lastHP_ = -1.0f;
    float heartFlash_ = 0.0f;
    engine::Color heartColor_{1.0f, 1.0f, 1.0f, 1.0f};
};
