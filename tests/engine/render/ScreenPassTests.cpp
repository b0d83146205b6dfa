// The UI pass: screen drawables paint in screen pixels (origin at the lower-left corner) over
// the world, in screenOrder, with images, plain rectangles, fills, clips and text.
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "support/RenderFixture.hpp"

using engine::Color;
using engine::Rect;
using engine::TextAnchor;
using engine::UiPainter;

namespace {

constexpr Color kRedColour{1, 0, 0, 1};
constexpr Color kBlueColour{0, 0, 1, 1};

}  // namespace

class ScreenPassTest : public RenderFixture {
  protected:
    ScriptedScreenDrawable* Screen(std::function<void(UiPainter&)> draw, int order = 0) {
        auto* go = engine::CreateGameObject("Canvas");
        auto* d = go->AddComponent<ScriptedScreenDrawable>();
        d->draw = std::move(draw);
        d->screenOrder = order;
        return d;
    }
    // Counts the pixels of the picture inside `box` (SDL rows from the top) that are not the
    // background, and those outside it.
    static std::pair<int, int> InkInsideAndOutside(const SDL_Surface* s, SDL_Rect box) {
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                if (PixelAt(s, x, y) == kBackground) {
                    continue;
                }
                bool in = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
                (in ? inside : outside)++;
            }
        }
        return {inside, outside};
    }
};

TEST_F(ScreenPassTest, RectanglesAndImagesUseLowerLeftScreenPixelsOverTheWorld) {
    Start();
    Sprite("Under", {-9.5f, -4.5f}, "Blue", {16, 16});  // the 16 px at the lower-left corner
    Screen([](UiPainter& p) {
        p.DrawImage("", Rect{0, 0, 10, 4}, kRedColour, 1.0f);
        p.DrawImage("Quad", Rect{100, 100, 20, 20}, Color{}, 1.0f);
        p.DrawImage("", Rect{200, 0, 40, 10}, kRedColour, 0.25f);
    });
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    const std::pair<SDL_Point, Rgba> checks[] = {
        {{0, 159}, kRed},   {{9, 156}, kRed},    {{10, 159}, kBlue},        {{0, 155}, kBlue},
        {{100, 40}, kRed},  {{119, 40}, kGreen}, {{100, 59}, kBlue},        {{119, 59}, kYellow},
        {{200, 150}, kRed}, {{209, 159}, kRed},  {{210, 159}, kBackground},
    };
    for (const auto& [at, colour] : checks) {
        EXPECT_EQ(PixelAt(shot.get(), at.x, at.y), colour) << at.x << "," << at.y;
    }
}

TEST_F(ScreenPassTest, ScreenOrderThenSceneOrderStackTheCanvases) {
    Start();
    Screen([](UiPainter& p) { p.DrawImage("", Rect{0, 0, 320, 160}, kBlueColour, 1.0f); }, 1);
    Screen([](UiPainter& p) { p.DrawImage("", Rect{0, 0, 320, 160}, kRedColour, 1.0f); }, 0);
    Screen([](UiPainter& p) { p.DrawImage("", Rect{0, 0, 160, 160}, Color{0, 1, 0, 1}, 1.0f); }, 1);
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot.get(), 10, 10), kGreen);
    EXPECT_EQ(PixelAt(shot.get(), 300, 10), kBlue);
    EXPECT_EQ(renderer->stats().screenDrawables, 3);
}

TEST_F(ScreenPassTest, ClipsNestAndEndWithTheirPop) {
    Start();
    Screen([](UiPainter& p) {
        p.PushClip(Rect{0, 0, 100, 100});
        p.PushClip(Rect{50, 50, 100, 100});  // leaves 50..100 in both directions
        p.DrawImage("", Rect{0, 0, 320, 160}, kRedColour, 1.0f);
        p.PopClip();
        p.DrawImage("", Rect{0, 0, 20, 20}, kBlueColour, 1.0f);
        p.PushClip(Rect{300, 150, 5, 5});
        p.PushClip(Rect{0, 0, 5, 5});  // nothing left
        p.DrawImage("", Rect{0, 0, 320, 160}, kBlueColour, 1.0f);
        p.DrawText("看不见", 16, kBlueColour, TextAnchor::MiddleCenter, Rect{0, 0, 320, 160});
        p.PopClip();
        p.PopClip();
        p.PopClip();
        p.DrawImage("", Rect{310, 150, 10, 10}, Color{0, 1, 0, 1}, 1.0f);
    });
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    auto [inside, outside] = InkInsideAndOutside(shot.get(), SDL_Rect{50, 60, 50, 50});
    EXPECT_EQ(inside, 50 * 50);
    // Besides the clipped red square: the blue 20 x 20 corner and the green one after the pops.
    EXPECT_EQ(outside, 20 * 20 + 10 * 10);
    EXPECT_EQ(PixelAt(shot.get(), 0, 159), kBlue);
    EXPECT_EQ(PixelAt(shot.get(), 315, 5), kGreen);
}

TEST_F(ScreenPassTest, TextLandsInItsRectangleAtItsAnchorAndWraps) {
    Start();
    struct Case {
        TextAnchor anchor;
        SDL_Rect part;  // the part of the 200 x 100 box the ink must stay in
    };
    // The box spans x 60..260 and, from the top, y 30..130.
    const Case cases[] = {
        {TextAnchor::UpperLeft, {60, 30, 100, 50}},
        {TextAnchor::MiddleCenter, {110, 55, 100, 50}},
        {TextAnchor::LowerRight, {160, 80, 100, 50}},
    };
    for (const Case& c : cases) {
        auto* canvas = Screen([anchor = c.anchor](UiPainter& p) {
            p.DrawText("方块 ok", 16, Color{1, 1, 1, 1}, anchor, Rect{60, 30, 200, 100});
        });
        auto shot = Shot();
        ASSERT_NE(shot, nullptr);
        auto [inside, outside] = InkInsideAndOutside(shot.get(), c.part);
        EXPECT_GT(inside, 30) << static_cast<int>(c.anchor);
        EXPECT_EQ(outside, 0) << static_cast<int>(c.anchor);
        engine::Destroy(canvas->gameObject());
        eng->scene().FlushDestroyed();
    }

    // A long string breaks into lines no wider than the box.
    Screen([](UiPainter& p) {
        p.DrawText("一个很长很长的句子会在方框里换行显示", 16, Color{1, 1, 1, 1},
                   TextAnchor::UpperLeft, Rect{10, 10, 60, 140});
    });
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    auto [inside, outside] = InkInsideAndOutside(shot.get(), SDL_Rect{10, 10, 60, 140});
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(ScreenPassTest, TheTextCacheRendersEachStringOnceWithinItsBound) {
    Start();
    engine::TextCache& cache = renderer->text();
    auto first = cache.Get("金币 100", 20, Color{1, 1, 1, 1}, 0, engine::TextAlign::Left);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_GT(first.width, 0);
    long rendered = cache.renderCount();
    auto again = cache.Get("金币 100", 20, Color{1, 1, 1, 1}, 0, engine::TextAlign::Left);
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(cache.renderCount(), rendered);

    struct Variant {
        const char* text;
        int size;
        Color colour;
        int wrap;
    };
    const Variant variants[] = {
        {"金币 101", 20, Color{1, 1, 1, 1}, 0},
        {"金币 100", 21, Color{1, 1, 1, 1}, 0},
        {"金币 100", 20, Color{1, 0, 0, 1}, 0},
        {"金币 100", 20, Color{1, 1, 1, 1}, 30},
    };
    for (const Variant& v : variants) {
        auto other = cache.Get(v.text, v.size, v.colour, v.wrap, engine::TextAlign::Left);
        EXPECT_NE(other.texture, first.texture) << v.text << " " << v.size << " " << v.wrap;
    }
    EXPECT_EQ(cache.renderCount(), rendered + 4);

    // Filling the cache past its bound drops the string used longest ago.
    for (size_t i = 0; i < cache.capacity(); ++i) {
        cache.Get(std::to_string(i), 12, Color{}, 0, engine::TextAlign::Left);
    }
    EXPECT_EQ(cache.size(), cache.capacity());
    rendered = cache.renderCount();
    cache.Get("金币 100", 20, Color{1, 1, 1, 1}, 0, engine::TextAlign::Left);
    EXPECT_EQ(cache.renderCount(), rendered + 1);
    cache.Get(std::to_string(cache.capacity() - 1), 12, Color{}, 0, engine::TextAlign::Left);
    EXPECT_EQ(cache.renderCount(), rendered + 1);
}

// A figure under a window: sprites on the interface layer are painted by the canvas where the
// UI transforms put them (screen pixels), never by the world pass; a rectangle below an object
// without one is painted upright at its turned pivot.
TEST_F(ScreenPassTest, InterfaceSpritesArePaintedByTheirCanvasWhereTheirTransformPutsThem) {
    Start();
    auto* canvasObject = engine::CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {320.0f, 160.0f};
    canvas->rectTransform()->SyncTransforms();
    auto* panel = engine::CreateGameObject("Panel", canvasObject);
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->SetAnchors({0.0f, 0.0f});
    rect->SetPivot({0.0f, 0.0f});
    rect->SetSizeDelta({10.0f, 10.0f});
    rect->SetAnchoredPosition({2.0f, 1.0f});

    // One sprite pixel is 1/16 unit: at scale 160 the red pixel is 10 screen pixels wide.
    auto* figure = engine::CreateGameObject("Figure", panel);
    figure->SetLocalScale({160.0f, 160.0f, 1.0f});
    auto* red = figure->AddComponent<engine::SpriteRenderer>();
    red->SetSprite("Red");
    red->sortingLayerName = "UI";

    auto* turned = engine::CreateGameObject("Turned", panel);
    turned->SetLocalRotation(90.0f);
    auto* cell = engine::CreateGameObject("Cell", turned);
    cell->AddComponent<engine::RectTransform>()->SetSizeDelta({6.0f, 6.0f});
    cell->SetLocalPosition({60.0f, 0.0f, 0.0f});
    cell->AddComponent<engine::Image>()->color = Color{1, 1, 0, 1};

    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot.get(), 4, 159 - 3), kRed) << "around the panel's pivot at (2, 1)";
    // Drawn by the world pass the sprite would sit at world (2, 1): 32 and 16 pixels off centre.
    EXPECT_EQ(PixelAt(shot.get(), 160 + 32, 79 - 16), kBackground);
    EXPECT_EQ(renderer->stats().spritesCulled, 0);
    EXPECT_EQ(PixelAt(shot.get(), 2, 159 - 61), kYellow) << "turned a quarter about the panel";
    EXPECT_EQ(PixelAt(shot.get(), 62, 159 - 1), kBackground);
}
