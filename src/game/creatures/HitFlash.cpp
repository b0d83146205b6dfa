#include "game/creatures/HitFlash.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"

void HitFlash::On(engine::GameObject* creature) {
    if (!creature) {
        return;
    }
    HitFlash* flash = creature->GetComponent<HitFlash>();
    if (!flash) {
        flash = creature->AddComponent<HitFlash>();
    }
    flash->Start();
}

void HitFlash::Start() {
    if (!flashing()) {
        held_.clear();
        std::vector<engine::SpriteRenderer*> sprites;
        // The figure only: a health bar beside it keeps its colours and stays readable.
        engine::GameObject* figure = gameObject()->Find("Root");
        (figure ? figure : gameObject())->GetComponentsInChildren<engine::SpriteRenderer>(sprites);
        for (engine::SpriteRenderer* sprite : sprites) {
            held_.push_back({sprite, sprite->color});
            sprite->color = kFlashColor;
        }
    }
    timeLeft_ = kDuration;
}

void HitFlash::Update() {
    if (!flashing()) {
        return;
    }
    timeLeft_ -= engine::Time::deltaTime();
    if (!flashing()) {
        Restore();
    }
}

void HitFlash::OnDisable() {
    // A creature going back to its pool mid-flash comes out of it in its own colours.
    if (flashing()) {
        // Without this the component would still count as flashing, and the next Start would skip
        // saving and tinting.
        timeLeft_ = 0.0f;
        Restore();
    }
}

void HitFlash::Restore() {
    for (const Held& h : held_) {
        if (engine::SpriteRenderer* sprite = h.sprite.Get()) {
            sprite->color = h.color;
        }
    }
    held_.clear();
}
