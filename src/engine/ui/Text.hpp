// A string drawn inside the object's rectangle at `alignment`. `fontSize` is in canvas units,
// so text grows and shrinks with the canvas; the painter gets it in whole screen pixels.
#pragma once

#include <string>

#include "engine/ui/Graphic.hpp"

namespace engine {

class Text : public Graphic {
  public:
    std::string text;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::MiddleCenter;

    void SetText(std::string value) { text = std::move(value); }
    void Paint(UiPainter& painter, const Rect& screenRect, float pixelsPerUnit) override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
