/*
 * Hands the sprite's name, transform and tint to the painter, and remembers the baked name and
 * tint for ChangedSinceBaked to compare.
 */
#include "engine/render/SpriteRenderer.hpp"

namespace engine {

void SpriteRenderer::Draw(WorldPainter& painter) {
    if (sprite.empty() || color.a <= 0.0f) {
        return;
    }
    painter.DrawSprite(sprite, gameObject()->localToWorld(), color);
}

void SpriteRenderer::Baked() {
    WorldDrawable::Baked();
    bakedSprite_ = sprite;
    bakedColor_ = color;
}

void SpriteRenderer::Fields(FieldVisitor& v) {
    WorldDrawable::Fields(v);
    v.Field("sprite", sprite);
    v.Field("color", color);
}

}  // namespace engine
