#include "engine/ui/RectTransform.hpp"

#include "engine/ui/Canvas.hpp"

namespace engine {

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    SyncTransforms();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    SyncTransforms();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    SyncTransforms();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    SyncTransforms();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    SyncTransforms();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    SyncTransforms();
}

RectTransform* RectTransform::parentRect() const {
    if (gameObject()->GetComponent<Canvas>()) {
        return nullptr;
    }
    GameObject* parent = gameObject()->parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    const RectTransform* top = this;
    while (RectTransform* up = top->parentRect()) {
        top = up;
    }
    return top->gameObject()->GetComponent<Canvas>();
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (Canvas* own = gameObject()->GetComponent<Canvas>()) {
        size = own->size();
    } else {
        Vector2 parentSize;
        if (RectTransform* parent = parentRect()) {
            Rect pr = parent->rect();
            parentSize = {pr.width, pr.height};
        }
        size = {(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
                (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::LocalPivot() const {
    RectTransform* parent = parentRect();
    if (!parent) {
        return anchoredPosition_;
    }
    Rect pr = parent->rect();
    Vector2 min{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
    Vector2 max{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
    Vector2 reference{Lerp(min.x, max.x, pivot_.x), Lerp(min.y, max.y, pivot_.y)};
    return reference + anchoredPosition_;
}

RectTransform::Placement RectTransform::Place() const {
    if (Canvas* own = gameObject()->GetComponent<Canvas>()) {
        Vector2 size = own->size();
        return {{pivot_.x * size.x, pivot_.y * size.y}, {1.0f, 1.0f}, true};
    }
    RectTransform* parent = parentRect();
    if (!parent) {
        return {};
    }
    Placement up = parent->Place();
    Vector2 local = LocalPivot();
    Vector3 scale = gameObject()->localScale();
    return {{up.pivot.x + local.x * up.scale.x, up.pivot.y + local.y * up.scale.y},
            {up.scale.x * scale.x, up.scale.y * scale.y},
            up.onCanvas};
}

Rect RectTransform::canvasRect() const {
    Placement p = Place();
    Rect r = rect();
    Rect out{p.pivot.x + r.x * p.scale.x, p.pivot.y + r.y * p.scale.y, r.width * p.scale.x,
             r.height * p.scale.y};
    // A mirrored element still covers a rectangle of positive size.
    if (out.width < 0.0f) {
        out.x += out.width;
        out.width = -out.width;
    }
    if (out.height < 0.0f) {
        out.y += out.height;
        out.height = -out.height;
    }
    return out;
}

Rect RectTransform::screenRect() const {
    Canvas* c = canvas();
    if (!c) {
        return {};
    }
    float s = c->scaleFactor();
    Rect r = canvasRect();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

Vector2 RectTransform::screenScale() const {
    Canvas* c = canvas();
    if (!c) {
        return {};
    }
    Vector2 scale = Place().scale;
    return scale * c->scaleFactor();
}

void RectTransform::SyncOwnTransform() {
    GameObject* go = gameObject();
    Vector3 local = go->localPosition();
    syncing_ = true;
    if (Canvas* own = go->GetComponent<Canvas>()) {
        // The canvas's transform maps canvas units to screen pixels, so every UI object's world
        // position comes out on screen.
        float s = own->scaleFactor();
        Vector2 size = own->size();
        Vector3 wanted{pivot_.x * size.x * s, pivot_.y * size.y * s, local.z};
        if (!(wanted == local)) {
            go->SetLocalPosition(wanted);
        }
        Vector3 scale = go->localScale();
        if (scale.x != s || scale.y != s) {
            go->SetLocalScale({s, s, scale.z});
        }
        syncedLocal_ = wanted.xy();
    } else if (parentRect()) {
        Vector2 wanted = LocalPivot();
        if (!(wanted == local.xy())) {
            go->SetLocalPosition({wanted.x, wanted.y, local.z});
        }
        syncedLocal_ = wanted;
    } else {
        syncedLocal_ = local.xy();
    }
    syncing_ = false;
}

void RectTransform::SyncTransforms() {
    SyncOwnTransform();
    for (GameObject* child : gameObject()->children()) {
        if (RectTransform* rt = child->GetComponent<RectTransform>()) {
            rt->SyncTransforms();
        }
    }
}

void RectTransform::Awake() {
    SyncOwnTransform();
}

void RectTransform::OnTransformChanged() {
    if (syncing_) {
        return;
    }
    Vector2 current = gameObject()->localPosition().xy();
    if (!gameObject()->GetComponent<Canvas>() && parentRect() && !(current == syncedLocal_)) {
        // Keep the pivot where it was put; the anchors' reference point is the parent's.
        Vector2 reference = LocalPivot() - anchoredPosition_;
        anchoredPosition_ = current - reference;
        syncedLocal_ = current;
        return;
    }
    // A new parent, or an outside write to the canvas's own transform: derive it again.
    SyncOwnTransform();
}

void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin_);
    v.Field("anchorMax", anchorMax_);
    v.Field("pivot", pivot_);
    v.Field("anchoredPosition", anchoredPosition_);
    v.Field("sizeDelta", sizeDelta_);
}

}  // namespace engine
