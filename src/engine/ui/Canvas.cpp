/*
 * Paints a tree of interface rectangles and finds the objects under a screen point. DrawScreen
 * starts the painting: Paint decides whether an object shows and in which button state, and
 * PaintOwn draws its graphics and then its children through Paint again, so children lie over
 * their parents. Hit walks the same tree the other way round, last child first and the object
 * itself after them, so Raycast lists the frontmost object first. Both rely on the bounds, parts
 * and layout that RectTransform supplies, and Awake and Update have it sync its transforms when
 * the canvas starts or the screen size changes.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/UINavigation.hpp"

namespace engine {
namespace {

// Buttons show their state over whatever art their layout gives them: held down a little
// darker, unusable dim and grey, focused by a pad or the keyboard framed in a bright outline,
// under a resting mouse lit up a little and framed more thinly in white.
constexpr Color kPressedTint{0.72f, 0.72f, 0.72f, 1.0f};
constexpr Color kDisabledTint{0.65f, 0.65f, 0.65f, 0.85f};
constexpr Color kFocusColor{1.0f, 0.84f, 0.25f, 1.0f};
// In canvas units, multiplied by scaleFactor() when drawn: at a factor of 0.5 the frame is 4
// pixels thick.
constexpr float kFocusFrameUnits = 8.0f;
constexpr Color kHoverLight{1.0f, 1.0f, 1.0f, 0.16f};
constexpr Color kHoverColor{1.0f, 1.0f, 1.0f, 0.85f};
constexpr float kHoverFrameUnits = 4.0f;

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Forwards to another painter with every colour multiplied by a tint.
class TintedPainter final : public UiPainter {
  public:
    // Tints add up when painters nest: a pressed button inside another pressed one is drawn at
    // 0.72 * 0.72, about 0.52. `inner` is kept by reference and must outlive this painter.
    TintedPainter(UiPainter& inner, Color tint) : inner_(inner), tint_(tint) {}
    void DrawImage(std::string_view sprite, const Rect& rect, Color color,
                   float fillAmount) override {
        inner_.DrawImage(sprite, rect, Multiply(color, tint_), fillAmount);
    }
    void DrawText(std::string_view text, int fontSize, Color color, TextAnchor alignment,
                  const Rect& rect) override {
        inner_.DrawText(text, fontSize, Multiply(color, tint_), alignment, rect);
    }
    void PushClip(const Rect& rect) override { inner_.PushClip(rect); }
    void PopClip() override { inner_.PopClip(); }
    // Passed on as it is, so what is drawn through it does not take the tint.
    WorldPainter* InterfaceSprites() override { return inner_.InterfaceSprites(); }

  private:
    UiPainter& inner_;
    Color tint_;
};

// The frame lies outside `r`. The top and bottom strips include the corners and the side strips do
// not, so a translucent colour is not laid twice there: a 100 x 40 rectangle with thickness 4 gets
// two strips of 108 x 4 and two of 4 x 40.
void DrawFrame(UiPainter& painter, const Rect& r, float thickness, Color color) {
    painter.DrawImage("", {r.x - thickness, r.y - thickness, r.width + 2 * thickness, thickness},
                      color, 1.0f);
    painter.DrawImage("", {r.x - thickness, r.y + r.height, r.width + 2 * thickness, thickness},
                      color, 1.0f);
    painter.DrawImage("", {r.x - thickness, r.y, thickness, r.height}, color, 1.0f);
    painter.DrawImage("", {r.x + r.width, r.y, thickness, r.height}, color, 1.0f);
}

Rect Intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x);
    float y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width);
    float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet give a zero size instead of a negative one: spans 0..10 and
    // 20..30 give x1 - x0 = -10, cut to 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// An object under a UI element but without a rectangle of its own is not laid out: it sits
// where its transform puts it (in screen pixels, since UI transforms are), rotation included.
// Its interface-layer sprites are painted there, and so are the graphics of rectangles below
// it, upright, centred on their transformed pivots: a wheel can turn the pictures on its rim.
void PaintDetached(GameObject& object, UiPainter& painter) {
    if (!object.activeSelf()) {
        return;
    }
    if (WorldPainter* sprites = painter.InterfaceSprites()) {
        for (WorldDrawable* drawable : object.GetComponents<WorldDrawable>()) {
            if (drawable->enabled() &&
                drawable->sortingLayerName == WorldDrawable::kInterfaceLayer) {
                drawable->Draw(*sprites);
            }
        }
    }
    if (RectTransform* rt = object.GetComponent<RectTransform>()) {
        Vector2 pivot = object.position().xy();
        Vector2 scale = object.lossyScale();
        float sx = std::fabs(scale.x);
        float sy = std::fabs(scale.y);
        Rect own = rt->rect();
        // rect() is measured from the pivot: {-50, -20, 100, 40} at pivot (300, 200) and scale 0.5
        // becomes {275, 190, 50, 20}. The absolute scale keeps the size positive for a mirrored
        // object.
        Rect screen{pivot.x + own.x * sx, pivot.y + own.y * sy, own.width * sx, own.height * sy};
        for (Graphic* g : object.GetComponents<Graphic>()) {
            if (g->enabled()) {
                g->Paint(painter, screen, sy);
            }
        }
    }
    // Everything below stays detached: each child is placed by its own transform, not by the
    // layout.
    for (GameObject* child : object.children()) {
        PaintDetached(*child, painter);
    }
}

}  // namespace

// Screen pixels per canvas unit. It falls back to 1 when there is no engine or a size is not
// positive, so size() can divide by it.
float Canvas::scaleFactor() const {
    if (!Engine::HasCurrent() || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    const Engine& engine = Engine::Current();
    float w = static_cast<float>(engine.screenWidth());
    float h = static_cast<float>(engine.screenHeight());
    if (w <= 0.0f || h <= 0.0f) {
        return 1.0f;
    }
    if (expand) {
        // The smaller ratio lets the whole reference area fit, with room to spare on the other
        // axis: 1920 x 1080 on a 2400 x 1080 screen gives min(1.25, 1) = 1.
        return std::min(w / referenceResolution.x, h / referenceResolution.y);
    }
    // Blending in log space keeps a width-heavy and a height-heavy screen symmetric.
    float match = Clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With ratios 2 and 0.5 and a match of 0.5, the logarithms 1 and -1 meet at 0, a factor of 1,
    // where a plain average would give 1.25.
    float logScale =
        Lerp(std::log2(w / referenceResolution.x), std::log2(h / referenceResolution.y), match);
    return std::exp2(logScale);
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    if (!Engine::HasCurrent()) {
        return referenceResolution;
    }
    const Engine& engine = Engine::Current();
    return {static_cast<float>(engine.screenWidth()) / s,
            static_cast<float>(engine.screenHeight()) / s};
}

RectTransform* Canvas::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

void Canvas::Awake() {
    ScreenDrawable::Awake();
    RectTransform::StructureChanged();
    WantUpdate();
    if (!rectTransform()) {
        gameObject()->AddComponent<RectTransform>();
    }
    if (Engine::HasCurrent()) {
        // Remembered so that the first Update does not sync again for a size already handled here.
        seenWidth_ = Engine::Current().screenWidth();
        seenHeight_ = Engine::Current().screenHeight();
    }
    rectTransform()->SyncTransforms();
}

void Canvas::Update() {
    const Engine& engine = Engine::Current();
    if (engine.screenWidth() == seenWidth_ && engine.screenHeight() == seenHeight_) {
        return;
    }
    seenWidth_ = engine.screenWidth();
    seenHeight_ = engine.screenHeight();
    if (RectTransform* rt = rectTransform()) {
        rt->SyncTransforms();
    }
}

void Canvas::OnDestroy() {
    ScreenDrawable::OnDestroy();
    RectTransform::StructureChanged();
}

void Canvas::DrawScreen(UiPainter& painter) {
    RectTransform* rt = rectTransform();
    if (!rt) {
        return;
    }
    const Engine& engine = Engine::Current();
    Rect screen{0.0f, 0.0f, static_cast<float>(engine.screenWidth()),
                static_cast<float>(engine.screenHeight())};
    // The whole screen is the first visible area; scroll areas further down narrow it.
    Paint(*gameObject(), *rt, painter, screen);
}

void Canvas::Paint(GameObject& object, const RectTransform& rt, UiPainter& outer,
                   const Rect& visible) const {
    if (!object.activeSelf()) {
        return;
    }
    // A closed window parked beside the screen, or a list row scrolled out of its view.
    const RectTransform::Bounds& bounds = rt.bounds();
    // Detached objects are placed outside the layout, so `area` cannot tell that they are off
    // screen, and a tree that holds one is not skipped.
    if (!bounds.detached && !bounds.area.Overlaps(visible)) {
        return;
    }
    Button* button = rt.parts().button;
    if (button && button->enabled() && (!button->interactable || button->isPressed())) {
        // PaintOwn passes this painter on to the children, so the whole subtree takes the tint.
        // Being unusable wins over being pressed when both hold.
        TintedPainter tinted(outer, button->interactable ? kPressedTint : kDisabledTint);
        PaintOwn(rt, tinted, visible);
    } else {
        PaintOwn(rt, outer, visible);
    }
    if (!button) {
        return;
    }
    UINavigation* navigation = UINavigation::current();
    EventSystem* events = EventSystem::current();
    // Drawn after the subtree and through `outer`, so the frame lies on top and does not take this
    // button's own tint. Focus wins over hover when both fall on the same button.
    if (navigation && navigation->selected() == button) {
        DrawFrame(outer, rt.screenRect(), kFocusFrameUnits * scaleFactor(), kFocusColor);
    } else if (events && events->hovered() == button && !button->isPressed()) {
        outer.DrawImage("", rt.screenRect(), kHoverLight, 1.0f);
        DrawFrame(outer, rt.screenRect(), kHoverFrameUnits * scaleFactor(), kHoverColor);
    }
}

void Canvas::PaintOwn(const RectTransform& rt, UiPainter& painter, const Rect& visible) const {
    const RectTransform::Layout& layout = rt.layout();
    const RectTransform::Parts& parts = rt.parts();
    for (Graphic* g : parts.graphics) {
        if (g->enabled()) {
            g->Paint(painter, layout.screenRect, std::fabs(layout.screenScale.y));
        }
    }
    bool clip = parts.scroll && parts.scroll->enabled();
    Rect inside = visible;
    if (clip) {
        painter.PushClip(layout.screenRect);
        // Children are tested against the part of the view that can be seen, so rows scrolled out
        // are skipped; nested scroll areas narrow it further.
        inside = Intersection(visible, layout.screenRect);
    }
    // By index: nothing painted should change the children, but a list that did stays safe.
    for (size_t i = 0; i < parts.children.size(); ++i) {
        // A copy, since a reference into the list would dangle if the list grew during painting.
        const RectTransform::Child child = parts.children[i];
        // A nested canvas is not painted as part of this one; Hit passes over it too.
        if (child.canvas) {
            continue;
        }
        if (child.rect) {
            Paint(*child.object, *child.rect, painter, inside);
        } else {
            PaintDetached(*child.object, painter);
        }
    }
    if (clip) {
        painter.PopClip();
    }
}

void Canvas::Raycast(Vector2 screenPoint, std::vector<GameObject*>& out) const {
    RectTransform* rt = rectTransform();
    // Hit checks each object's own active flag from the canvas down, so inactive ancestors of the
    // canvas have to be ruled out here.
    if (rt && gameObject()->activeInHierarchy()) {
        Hit(*gameObject(), *rt, screenPoint, true, out);
    }
}

void Canvas::Hit(GameObject& object, const RectTransform& rt, Vector2 point, bool insideClips,
                 std::vector<GameObject*>& out) const {
    // Only laid-out rectangles are hit, and all of them lie within the bounds.
    if (!object.activeSelf() || !insideClips || !rt.bounds().area.Contains(point)) {
        return;
    }
    const RectTransform::Parts& parts = rt.parts();
    Rect screen = rt.screenRect();
    bool clips = parts.scroll && parts.scroll->enabled();
    // A scroll area hides what sticks out of it, so a point outside its rectangle cannot hit its
    // children, even where their bounds contain it.
    bool childrenInside = !clips || screen.Contains(point);
    // Backwards, because the child painted last lies on top.
    for (size_t i = parts.children.size(); i-- > 0;) {
        const RectTransform::Child child = parts.children[i];
        if (!child.canvas && child.rect) {
            Hit(*child.object, *child.rect, point, childrenInside, out);
        }
    }
    // Tested only after the children, which may reach beyond their parent's rectangle and still be
    // hit.
    if (!screen.Contains(point)) {
        return;
    }
    for (Graphic* g : parts.graphics) {
        if (g->enabled() && g->raycastTarget) {
            // One graphic that takes raycasts is enough; returning here lists the object once,
            // however many it has.
            out.push_back(&object);
            return;
        }
    }
}

void Canvas::Fields(FieldVisitor& v) {
    ScreenDrawable::Fields(v);
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
    v.Field("expand", expand);
}

}  // namespace engine
