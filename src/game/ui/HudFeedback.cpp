/*
 * Each frame reads the player and turns the cooldown into a fill amount and a drop in health into
 * a timed flash. ShowHeart keeps the last health, the time left and the resting colour between
 * frames. Without a player, Update leaves both images as they are.
 */
#include "game/ui/HudFeedback.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/core/Math.hpp"
#include "game/creatures/Player.hpp"
#include "game/ui/HudPlayer.hpp"

void HudFeedback::Fields(engine::FieldVisitor& v) {
    v.Field("attackCooldown", attackCooldown);
    v.Field("heart", heart);
}

void HudFeedback::Update() {
    Player* player = FindHudPlayer(player_);
    if (!player) {
        return;
    }
    if (engine::Image* shade = attackCooldown.Get()) {
        // With 0.5 left of a cooldown of 2 the fill is 0.25; a cooldown of zero would divide by
        // zero, so it counts as finished.
        float left = player->attackCD > 0.0f ? player->attackCDTime / player->attackCD : 0.0f;
        shade->fillAmount = engine::Clamp(left, 0.0f, 1.0f);
    }
    ShowHeart(player->CurrentHP());
}

void HudFeedback::ShowHeart(float hp) {
    engine::Image* image = heart.Get();
    if (!image) {
        return;
    }
    // The resting colour is read only between flashes; read during one, it would be tinted and the
    // heart would settle on the wrong colour.
    if (heartFlash_ <= 0.0f) {
        heartColor_ = image->color;
    }
    // The initial -1 means no health has been seen, so the first reading never flashes. A further
    // drop during a flash restarts it at full length.
    if (lastHP_ >= 0.0f && hp < lastHP_) {
        heartFlash_ = kHeartFlashSeconds;
    }
    lastHP_ = hp;
    if (heartFlash_ <= 0.0f) {
        return;
    }
    // Unscaled time lets the flash run out even while game time is stopped.
    heartFlash_ = std::max(0.0f, heartFlash_ - engine::Time::unscaledDeltaTime());
    // With 0.175 seconds left t is 0.5 and the scale 1.15. The last step has t at exactly 0, which
    // restores colour and size.
    float t = heartFlash_ / kHeartFlashSeconds;
    image->color = {engine::Lerp(heartColor_.r, kHeartFlashColor.r, t),
                    engine::Lerp(heartColor_.g, kHeartFlashColor.g, t),
                    engine::Lerp(heartColor_.b, kHeartFlashColor.b, t), heartColor_.a};
    float scale = 1.0f + kHeartGrowth * t;
    image->gameObject()->SetLocalScale({scale, scale, 1.0f});
}
