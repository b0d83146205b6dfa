// Base of what a UI object shows: a colour and whether the pointer can hit it. The canvas asks
// each enabled graphic to paint itself over its object's screen rectangle; raycasts find only
// graphics with `raycastTarget` set (decorations switch it off to let touches through).
#pragma once

#include "engine/animation/AlphaTarget.hpp"
#include "engine/render/Painter.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {

class RectTransform;

class Graphic : public Component, public AlphaTarget {
  public:
    Color color;
    bool raycastTarget = true;

    // Clips fade UI hints (a pointing finger, a flashing tip) through the colour's alpha.
    void SetAlpha(float alpha) override { color.a = alpha; }

    RectTransform* rectTransform() const;
    // `pixelsPerUnit`: screen pixels per unit of the object's own space (vertical).
    virtual void Paint(UiPainter& painter, const Rect& screenRect, float pixelsPerUnit) = 0;

    // Every graphic stands on a rectangle; one is added when the object has none.
    void Awake() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
