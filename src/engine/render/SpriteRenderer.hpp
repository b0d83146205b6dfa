// A sprite of the atlas drawn at its object's transform, tinted by `color`. Animators and game
// code change the picture by name, so swapping art never touches code. On a cached layer it
// stays in its chunk's picture until it moves or its sprite or colour change (art with
// half-transparent pixels does not belong there: like a see-through tint it would blend twice).
#pragma once

#include <string>

#include "engine/render/Drawable.hpp"

namespace engine {

class SpriteRenderer : public WorldDrawable {
  public:
    std::string sprite;
    Color color;

    void SetSprite(std::string name) { sprite = std::move(name); }
    void Draw(WorldPainter& painter) override;
    void Fields(FieldVisitor& v) override;

    // A see-through tint would be blended twice, into the picture and the picture onto the
    // screen: such a sprite is drawn over the pictures instead.
    bool Bakes() const override { return color.a >= 1.0f; }
    bool ChangedSinceBaked() const override {
        return movedSinceBaked() || sprite != bakedSprite_ || color != bakedColor_;
    }
    void Baked() override;

  private:
    std::string bakedSprite_;
    Color bakedColor_;
};

}  // namespace engine
