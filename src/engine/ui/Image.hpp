// A sprite of the atlas (or a plain colour when `sprite` is empty) stretched over the object's
// rectangle. `fillAmount` shows that fraction of it from the left edge: health bars and
// progress bars are images with a fill below 1.
#pragma once

#include <string>

#include "engine/ui/Graphic.hpp"

namespace engine {

class Image : public Graphic {
  public:
    std::string sprite;
    float fillAmount = 1.0f;

    void SetFillAmount(float amount) { fillAmount = Clamp(amount, 0.0f, 1.0f); }
    void Paint(UiPainter& painter, const Rect& screenRect, float pixelsPerUnit) override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
