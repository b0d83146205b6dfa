#include "game/creatures/HurtBlink.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"

void HurtBlink::On(engine::GameObject* creature, float seconds) {
    if (!creature) {
        return;
    }
    HurtBlink* blink = creature->GetComponent<HurtBlink>();
    if (!blink) {
        if (seconds <= 0.0f) {
            return;
        }
        blink = creature->AddComponent<HurtBlink>();
    }
    blink->Start(seconds);
}

void HurtBlink::Start(float seconds) {
    Stop();
    if (seconds <= 0.0f) {
        return;
    }
    engine::GameObject* figure = gameObject()->Find("Root");
    std::vector<engine::SpriteRenderer*> sprites;
    (figure ? figure : gameObject())->GetComponentsInChildren<engine::SpriteRenderer>(sprites);
    for (engine::SpriteRenderer* sprite : sprites) {
        // Sprites switched off by their own owner stay theirs.
        if (sprite->enabled()) {
            sprites_.emplace_back(sprite);
        }
    }
    timeLeft_ = seconds;
    // Out at once, so the hit reads in the very next picture.
    Show(false);
}

void HurtBlink::Update() {
    if (!blinking()) {
        return;
    }
    timeLeft_ -= engine::Time::deltaTime();
    if (!blinking()) {
        Stop();
        return;
    }
    // Each period counted back from the end is out in its first half and shown in its second,
    // so the figure is back for the last half period.
    float phase = std::fmod(timeLeft_, kPeriod);
    Show(phase < kPeriod * 0.5f);
}

void HurtBlink::OnDisable() {
    Stop();
}

void HurtBlink::Show(bool shown) {
    shown_ = shown;
    for (const auto& held : sprites_) {
        if (engine::SpriteRenderer* sprite = held.Get()) {
            sprite->SetEnabled(shown);
        }
    }
}

void HurtBlink::Stop() {
    timeLeft_ = 0.0f;
    Show(true);
    sprites_.clear();
}
