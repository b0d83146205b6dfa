/*
 * Keeps a painted object on a rectangle: waking marks the kept UI structure stale and adds a
 * RectTransform when none exists, and destruction marks it stale again.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/ui/RectTransform.hpp"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

void Graphic::Awake() {
    RectTransform::StructureChanged();
    if (!rectTransform()) {
        gameObject()->AddComponent<RectTransform>();
    }
}

void Graphic::OnDestroy() {
    RectTransform::StructureChanged();
}

void Graphic::Fields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
