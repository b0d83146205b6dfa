// A sprite of the atlas drawn at its object's transform, tinted by `color`. Animators and game
// code change the picture by name, so swapping art never touches code. On a cached layer it
// stays in its chunk's picture until it moves or its sprite or colour change.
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

    bool Bakes() const override { return true; }
    bool ChangedSinceBaked() const override {
        return movedSinceBaked() || sprite != bakedSprite_ || color != bakedColor_;
    }
    void Baked() override;

  private:
    std::string bakedSprite_;
    Color bakedColor_;
};

}  // namespace engine
