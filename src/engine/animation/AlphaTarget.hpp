// Something whose opacity a clip can animate. Sprite renderers are animated directly; other
// drawables (UI images, texts) join by implementing this next to being a component.
#pragma once

namespace engine {

class AlphaTarget {
  public:
    virtual ~AlphaTarget() = default;
    virtual void SetAlpha(float alpha) = 0;
};

}  // namespace engine
