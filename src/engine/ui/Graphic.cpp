#include "engine/ui/Graphic.hpp"

#include "engine/ui/RectTransform.hpp"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

void Graphic::Awake() {
    if (!rectTransform()) {
        gameObject()->AddComponent<RectTransform>();
    }
}

void Graphic::Fields(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

}  // namespace engine
