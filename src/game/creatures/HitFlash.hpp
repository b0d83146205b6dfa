// The flash of a creature that takes a hit: every sprite of its figure (under "Root") turns hit-red
// for `kDuration` seconds of game time, then gets its own colour back. Colours are taken when a
// flash starts, so a hit during a flash only lengthens it; sprites whose colour the creature
// itself drives (a fuse's flashing) simply take theirs again on their next frame.
#pragma once

#include <vector>

#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Component.hpp"

class HitFlash : public engine::Component {
  public:
    static constexpr float kDuration = 0.12f;
    static constexpr engine::Color kFlashColor{1.0f, 0.35f, 0.35f, 1.0f};

    HitFlash() { WantUpdate(); }

    // Flashes the figure of `creature` (made on first use).
    static void On(engine::GameObject* creature);
    bool flashing() const { return timeLeft_ > 0.0f; }

    void Update() override;
    void OnDisable() override;

  private:
    void Start();
    void Restore();

    struct Held {
        engine::Ref<engine::SpriteRenderer> sprite;
        engine::Color color;
    };
    std::vector<Held> held_;
    float timeLeft_ = 0.0f;
};
