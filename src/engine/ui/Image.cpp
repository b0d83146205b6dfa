/*
 * Draws a tinted sprite, clamping the fill again because the public field can be set without
 * SetFillAmount, and skips fully transparent or unfilled images.
 */
#include "engine/ui/Image.hpp"

namespace engine {

void Image::Paint(UiPainter& painter, const Rect& screenRect, float) {
    float fill = Clamp(fillAmount, 0.0f, 1.0f);
    if (color.a <= 0.0f || fill <= 0.0f) {
        return;
    }
    painter.DrawImage(sprite, screenRect, color, fill);
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("sprite", sprite);
    v.Field("fillAmount", fillAmount);
}

}  // namespace engine
