// What the renderer draws. World drawables (sprites, particles) are sorted by sorting layer,
// then order, and painted through the camera; screen drawables (UI canvases) are painted on
// top of the world in screen pixels, in their `screenOrder`. Only drawables that are enabled
// on an active object are drawn.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

class WorldDrawable : public Component {
  public:
    // Drawables on this sorting layer belong to the interface: the canvas above them paints
    // them in screen space, among its controls, and the world pass leaves them out.
    static constexpr std::string_view kInterfaceLayer = "UI";

    // A name from the sorting-layer list of the project settings; unknown names sort as
    // "Default".
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    virtual void Draw(WorldPainter& painter) = 0;

    void Fields(FieldVisitor& v) override {
        v.Field("sortingLayerName", sortingLayerName);
        v.Field("sortingOrder", sortingOrder);
    }
};

class ScreenDrawable : public Component {
  public:
    int screenOrder = 0;

    virtual void DrawScreen(UiPainter& painter) = 0;

    void Fields(FieldVisitor& v) override { v.Field("screenOrder", screenOrder); }
};

}  // namespace engine
