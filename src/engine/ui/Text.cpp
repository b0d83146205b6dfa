/*
 * Draws a string at a whole-pixel size worked out from the canvas scale, and exposes its settings
 * to the field visitor.
 */
#include "engine/ui/Text.hpp"

#include <array>
#include <cmath>
#include <string_view>

namespace engine {
namespace {
// The order must stay in step with the values of TextAnchor, as the visitor gets no other mapping.
constexpr std::array<std::string_view, 9> kAnchorNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
}

void Text::Paint(UiPainter& painter, const Rect& screenRect, float pixelsPerUnit) {
    // Size 15 at scale 1.5 is 22.5 and rounds to 23; a result of 0 draws nothing.
    int pixels = static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit));
    if (text.empty() || color.a <= 0.0f || pixels <= 0) {
        return;
    }
    painter.DrawText(text, pixels, color, alignment, screenRect);
}

void Text::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment, kAnchorNames);
}

}  // namespace engine
