/*
 * Show places, sizes and activates the swing at full strength; Update then fades it and
 * deactivates the object when the time runs out.
 */
#include "game/creatures/SwingReach.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"

void SwingReach::Fields(engine::FieldVisitor& v) {
    v.Field("duration", duration);
}

void SwingReach::Show(engine::Vector2 centre, engine::Vector2 size, float facingX) {
    if (!sprite_) {
        sprite_ = gameObject()->GetComponent<engine::SpriteRenderer>();
    }
    engine::SpriteRenderer* sprite = sprite_.Get();
    if (!sprite) {
        return;
    }
    // Read only once: Update overwrites the sprite's alpha, so a later read could take a
    // half-faded value as the start.
    if (startAlpha_ < 0.0f) {
        startAlpha_ = sprite->color.a;
    }
    engine::GameObject* go = gameObject();
    go->SetPosition({centre.x, centre.y, 0.0f});
    // The picture is one unit square: its scale is the box.
    go->SetLocalScale({facingX < 0 ? -size.x : size.x, size.y, 1.0f});
    sprite->color.a = startAlpha_;
    timeLeft_ = duration;
    go->SetActive(true);
}

void SwingReach::Update() {
    if (!showing()) {
        return;
    }
    timeLeft_ -= engine::Time::deltaTime();
    engine::SpriteRenderer* sprite = sprite_.Get();
    if (!showing() || !sprite) {
        timeLeft_ = 0.0f;
        gameObject()->SetActive(false);
        return;
    }
    // With 0.05 of 0.15 seconds left, the alpha is a third of its start.
    sprite->color.a = startAlpha_ * (timeLeft_ / duration);
}
