// The blink of a player who has just been hit and cannot be hit again yet: the figure under
// "Root" goes out and back every `kPeriod` seconds of game time until the time is up, then
// stays shown. It switches the sprites' enabled flags only, so it never fights the hit flash
// over colours or the weapon sprite over its shown flag.
#pragma once

#include <vector>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Component.hpp"

class HurtBlink : public engine::Component {
  public:
    static constexpr float kPeriod = 0.1f;

    HurtBlink() { WantUpdate(); }

    // Blinks the figure of `creature` (made on first use) for `seconds`; 0 stops a blink.
    static void On(engine::GameObject* creature, float seconds);
    bool blinking() const { return timeLeft_ > 0.0f; }
    // Whether the figure shows in this part of the blink.
    bool shown() const { return shown_; }

    void Update() override;
    void OnDisable() override;

  private:
    void Start(float seconds);
    void Show(bool shown);
    void Stop();

    std::vector<engine::Ref<engine::SpriteRenderer>> sprites_;
    float timeLeft_ = 0.0f;
    bool shown_ = true;
};
