/*
 * Turns anchors, pivot, offset and size into rectangles in canvas units and screen pixels, and
 * mirrors the pivot into the object's transform. Reads go through links, layout, parts and bounds,
 * which keep their results until a shared generation counter moves on; a layout pulls its parent's
 * layout first, while bounds pull the children's. Setters work the other way: they store the
 * field, raise the layout generation and push new local positions down the tree. Outside writes to
 * the transform arrive in OnTransformChanged, which turns them into anchoredPosition.
 */
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/ScrollRect.hpp"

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

// Layouts are built from links, so stale links must make layouts stale too. The counters are
// static: one change outdates the kept answers of every rectangle.
void RectTransform::StructureChanged() {
    ++structureGeneration_;
    LayoutChanged();
}

bool RectTransform::Cacheable() const {
    return gameObject()->scene() != nullptr && Engine::HasCurrent();
}

const RectTransform::Links& RectTransform::links() const {
    if (Cacheable() && links_.generation == structureGeneration_) {
        return links_;
    }
    GameObject* go = gameObject();
    links_.generation = structureGeneration_;
    links_.parentObject = go->parent();
    links_.own = go->GetComponent<Canvas>();
    // A canvas ends the chain, so its rectangle has no parent rectangle even when its object sits
    // below another UI object.
    links_.parent = !links_.own && links_.parentObject
                        ? links_.parentObject->GetComponent<RectTransform>()
                        : nullptr;
    return links_;
}

RectTransform* RectTransform::parentRect() const {
    return links().parent;
}

Canvas* RectTransform::canvas() const {
    return layout().canvas;
}

Rect RectTransform::rect() const {
    return layout().rect;
}

Vector2 RectTransform::LocalPivot() const {
    RectTransform* parent = parentRect();
    if (!parent) {
        return anchoredPosition_;
    }
    // The reference is the point at the pivot's fraction between the two anchors. In a parent 200
    // wide with a centred pivot, pr.x is -100; anchors 0 and 1 give min -100 and max 100, and a
    // pivot of 0.5 gives 0, so an anchoredPosition.x of 10 returns 10.
    Rect pr = parent->rect();
    Vector2 min{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
    Vector2 max{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
    Vector2 reference{Lerp(min.x, max.x, pivot_.x), Lerp(min.y, max.y, pivot_.y)};
    return reference + anchoredPosition_;
}

const RectTransform::Layout& RectTransform::layout() const {
    const Engine* engine = Engine::HasCurrent() ? &Engine::Current() : nullptr;
    int w = engine ? engine->screenWidth() : 0;
    int h = engine ? engine->screenHeight() : 0;
    // The screen size is compared too, so a resize is noticed even when nothing raised the
    // generation. Callers get a reference to layout_, which a later recompute overwrites.
    if (Cacheable() && layout_.generation == layoutGeneration_ && layout_.screenWidth == w &&
        layout_.screenHeight == h) {
        return layout_;
    }
    layout_ = ComputeLayout();
    layout_.generation = layoutGeneration_;
    layout_.screenWidth = w;
    layout_.screenHeight = h;
    return layout_;
}

RectTransform::Layout RectTransform::ComputeLayout() const {
    const Links& l = links();
    Layout out;
    Vector2 size;
    if (l.own) {
        size = l.own->size();
        // Puts the canvas's lower-left corner at the origin of canvas space: a size of 800 by 600
        // with a centred pivot places the pivot at (400, 300). The scale starts at 1 because
        // scaleFactor is applied only in the step to pixels.
        out.placement = {{pivot_.x * size.x, pivot_.y * size.y}, {1.0f, 1.0f}, true};
        out.canvas = l.own;
    } else {
        Vector2 parentSize;
        if (l.parent) {
            const Layout& up = l.parent->layout();
            parentSize = {up.rect.width, up.rect.height};
            Vector2 local = LocalPivot();
            Vector3 scale = gameObject()->localScale();
            // The offset is stretched by the parent's accumulated scale; this object's own scale
            // affects only what lies inside it. A parent pivot at x 400 with scale 2 and a local x
            // of 10 give 420, and an own scale of 0.5 passes on a scale of 1.
            out.placement = {{up.placement.pivot.x + local.x * up.placement.scale.x,
                              up.placement.pivot.y + local.y * up.placement.scale.y},
                             {up.placement.scale.x * scale.x, up.placement.scale.y * scale.y},
                             up.placement.onCanvas};
            out.canvas = up.canvas;
        }
        // Anchors 0 and 1 in a parent 200 wide with a sizeDelta of -20 give 180. Without a parent
        // rectangle the size is sizeDelta alone.
        size = {(anchorMax_.x - anchorMin_.x) * parentSize.x + sizeDelta_.x,
                (anchorMax_.y - anchorMin_.y) * parentSize.y + sizeDelta_.y};
    }
    out.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    if (out.canvas) {
        float s = out.canvas->scaleFactor();
        Rect r = canvasRect(out);
        out.screenRect = {r.x * s, r.y * s, r.width * s, r.height * s};
        out.screenScale = out.placement.scale * s;
    }
    return out;
}

Rect RectTransform::canvasRect(const Layout& l) {
    const Placement& p = l.placement;
    const Rect& r = l.rect;
    Rect out{p.pivot.x + r.x * p.scale.x, p.pivot.y + r.y * p.scale.y, r.width * p.scale.x,
             r.height * p.scale.y};
    // A mirrored element still covers a rectangle of positive size.
    if (out.width < 0.0f) {
        // The edge must move before the sign is flipped: x 50 with width -20 becomes x 30 with
        // width 20.
        out.x += out.width;
        out.width = -out.width;
    }
    if (out.height < 0.0f) {
        out.y += out.height;
        out.height = -out.height;
    }
    return out;
}

Rect RectTransform::canvasRect() const {
    return canvasRect(layout());
}

Rect RectTransform::screenRect() const {
    return layout().screenRect;
}

Vector2 RectTransform::screenScale() const {
    return layout().screenScale;
}

const RectTransform::Parts& RectTransform::parts() const {
    const GameObject* go = gameObject();
    // The child list is also compared object by object, since a plain child can come, go or change
    // places without raising the structure generation. The size test comes first and keeps
    // GetChild within range.
    bool fresh = Cacheable() && parts_.generation == structureGeneration_ &&
                 parts_.children.size() == go->childCount();
    for (size_t i = 0; fresh && i < parts_.children.size(); ++i) {
        fresh = parts_.children[i].object == go->GetChild(i);
    }
    if (fresh) {
        return parts_;
    }
    parts_.generation = structureGeneration_;
    parts_.button = go->GetComponent<Button>();
    parts_.scroll = go->GetComponent<ScrollRect>();
    parts_.graphics = go->GetComponents<Graphic>();
    parts_.children.clear();
    for (size_t i = 0; i < go->childCount(); ++i) {
        GameObject* child = go->GetChild(i);
        parts_.children.push_back({child, child->GetComponent<RectTransform>(),
                                   child->GetComponent<Canvas>() != nullptr});
    }
    return parts_;
}

const RectTransform::Bounds& RectTransform::bounds() const {
    // Read first because it carries the current screen size that the kept bounds are checked
    // against.
    const Layout& own = layout();
    if (Cacheable() && bounds_.generation == layoutGeneration_ &&
        bounds_.screenWidth == own.screenWidth && bounds_.screenHeight == own.screenHeight) {
        return bounds_;
    }
    Bounds out;
    out.generation = layoutGeneration_;
    out.screenWidth = own.screenWidth;
    out.screenHeight = own.screenHeight;
    out.area = own.screenRect;
    for (const Child& child : parts().children) {
        if (child.canvas) {
            continue;
        }
        if (!child.rect) {
            out.detached = true;
            continue;
        }
        const Bounds& below = child.rect->bounds();
        out.detached = out.detached || below.detached;
        // Grows the area to the union of both rectangles: 0 to 100 joined with -20 to 30 becomes x
        // -20, width 120.
        float x0 = std::min(out.area.x, below.area.x);
        float y0 = std::min(out.area.y, below.area.y);
        float x1 = std::max(out.area.x + out.area.width, below.area.x + below.area.width);
        float y1 = std::max(out.area.y + out.area.height, below.area.y + below.area.height);
        out.area = {x0, y0, x1 - x0, y1 - y0};
    }
    bounds_ = out;
    return bounds_;
}

void RectTransform::SyncOwnTransform() {
    GameObject* go = gameObject();
    Vector3 local = go->localPosition();
    // While this is set, OnTransformChanged does not take the writes below for moves made from
    // outside.
    syncing_ = true;
    if (Canvas* own = links().own) {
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
        // With no parent rectangle the transform is left as it is and its position only recorded.
        syncedLocal_ = local.xy();
    }
    syncing_ = false;
}

void RectTransform::SyncTransforms() {
    // Must come before the children are synced: they place themselves from this rectangle, whose
    // kept layout would still be the one from before the change. The walk does not go below a
    // child that has no RectTransform.
    LayoutChanged();
    SyncOwnTransform();
    for (GameObject* child : gameObject()->children()) {
        if (RectTransform* rt = child->GetComponent<RectTransform>()) {
            rt->SyncTransforms();
        }
    }
}

void RectTransform::Awake() {
    StructureChanged();
    SyncOwnTransform();
}

void RectTransform::OnDestroy() {
    // Other rectangles keep raw pointers to this one in their links and parts; the new generation
    // makes them look again instead of following those.
    StructureChanged();
}

void RectTransform::OnTransformChanged() {
    // Compares with the parent remembered by the last links() call. A new parent changes which
    // rectangle lies above, so links must go stale; a plain move outdates only layouts.
    if (links_.parentObject != gameObject()->parent()) {
        StructureChanged();
    } else {
        LayoutChanged();
    }
    if (syncing_) {
        return;
    }
    Vector2 current = gameObject()->localPosition().xy();
    // LocalPivot is the reference plus anchoredPosition, so subtracting recovers the reference: 40
    // with an offset of 10 gives 30, and a written position of 50 makes the offset 20. This
    // object's own layout must not be read before the offset is stored, or the old rectangle would
    // be kept under the new generation.
    if (!links().own && parentRect() && !(current == syncedLocal_)) {
        // Keep the pivot where it was put; the anchors' reference point is the parent's.
        Vector2 reference = LocalPivot() - anchoredPosition_;
        anchoredPosition_ = current - reference;
        syncedLocal_ = current;
        return;
    }
    // A new parent, or an outside write to the canvas's own transform: derive it again.
    SyncOwnTransform();
}

// Hands over the members directly, so nothing here raises the layout generation or syncs the
// transform as the setters do.
void RectTransform::Fields(FieldVisitor& v) {
    v.Field("anchorMin", anchorMin_);
    v.Field("anchorMax", anchorMax_);
    v.Field("pivot", pivot_);
    v.Field("anchoredPosition", anchoredPosition_);
    v.Field("sizeDelta", sizeDelta_);
}

}  // namespace engine
