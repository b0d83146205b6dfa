// A sprite of the atlas drawn at its object's transform, tinted by `color`. Animators and game
// code change the picture by name, so swapping art never touches code.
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
};

}  // namespace engine
