/*
 * Paints a canvas into a recorder instead of onto a screen and compares the calls, as text, with
 * expected ones. Each test sets a screen size, builds a small tree of UI objects and calls
 * DrawScreen, so layout, scaling, order, clipping and button tints all show in the strings.
 * Rectangles are in screen pixels from the lower-left corner: a centred 300x200 element on a
 * 1920x1080 screen starts at 810,440. The last test also raycasts, since painting and hit testing
 * must agree after a change.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/ui/ScrollRect.hpp"
#include "support/UiFixture.hpp"

using namespace engine;

namespace {

// Writes each painter call as one line, so a whole frame compares as a list.
class RecordingPainter final : public UiPainter {
  public:
    void DrawImage(std::string_view sprite, const Rect& rect, Color color,
                   float fillAmount) override {
        std::ostringstream line;
        line << "image " << (sprite.empty() ? "-" : sprite) << " " << Str(rect) << " fill "
             << fillAmount << " alpha " << color.a;
        if (withRed) {
            line << " red " << color.r;
        }
        calls.push_back(line.str());
    }
    // The colour is left out of the line, so a change of text tint does not show in these lists.
    void DrawText(std::string_view text, int fontSize, Color, TextAnchor alignment,
                  const Rect& rect) override {
        std::ostringstream line;
        line << "text " << text << " " << fontSize << "px anchor " << static_cast<int>(alignment)
             << " " << Str(rect);
        calls.push_back(line.str());
    }
    void PushClip(const Rect& rect) override { calls.push_back("clip " + Str(rect)); }
    void PopClip() override { calls.push_back("unclip"); }

    std::vector<std::string> calls;
    // Also write each image's red channel, where a test looks at tints.
    bool withRed = false;

  private:
    // The stream keeps six significant digits, so 1120/3 reads 373.333 and 160/3 reads 53.3333;
    // expected strings must be rounded the same way.
    static std::string Str(const Rect& r) {
        std::ostringstream s;
        s << r.x << "," << r.y << " " << r.width << "x" << r.height;
        return s.str();
    }
};

}  // namespace

class CanvasDrawTest : public UiFixture {};

TEST_F(CanvasDrawTest, PaintsInSiblingOrderWithTheFillAndTheScrollClip) {
    eng->SetScreenSize(1920, 1080);
    Canvas* canvas = MakeCanvas();
    GameObject* root = canvas->gameObject();
    // Anchor and pivot are both the top-left corner: the top edge is at 1080 - 20 = 1060 and the
    // bottom at 1060 - 40 = 1020, the y recorded.
    Image* health = ImageAt(root, "Health", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {400, 40}});
    health->sprite = "hp_bar";
    health->SetFillAmount(0.25f);
    Image* list = ImageAt(root, "List", {.size = {300, 200}});
    list->gameObject()->AddComponent<ScrollRect>();
    // The row's centre is at 540 + 60 = 600, so it spans 560 to 640 and just fits the list's 440
    // to 640.
    RectTransform* row =
        Element(list->gameObject(), "Row", {.position = {0, 60}, .size = {300, 80}});
    Text* label = row->gameObject()->AddComponent<Text>();
    label->text = "木头";
    label->fontSize = 30;
    // An inactive object, a disabled component and a colour with zero alpha each leave no call in
    // the list below.
    ImageAt(root, "Hidden", {})->gameObject()->SetActive(false);
    ImageAt(root, "Switched off", {})->SetEnabled(false);
    Image* faded = ImageAt(root, "Faded", {});
    faded->color.a = 0.0f;
    ImageAt(root, "Top", {.size = {10, 10}})->color.a = 0.5f;

    RecordingPainter painter;
    canvas->DrawScreen(painter);
    EXPECT_EQ(painter.calls, (std::vector<std::string>{
                                 "image hp_bar 20,1020 400x40 fill 0.25 alpha 1",
                                 "image - 810,440 300x200 fill 1 alpha 1",
                                 "clip 810,440 300x200",
                                 "text 木头 30px anchor 4 810,560 300x80",
                                 "unclip",
                                 "image - 955,535 10x10 fill 1 alpha 0.5",
                             }));
}

// At 1280x720 a canvas unit is 2/3 of a pixel: the template's 48-unit title is 32 pixels.
TEST_F(CanvasDrawTest, TheTemplatePanelDrawsItsTitleScaledToTheScreen) {
    eng->SetScreenSize(1280, 720);
    Canvas* canvas = MakeCanvas();
    Panel(canvas);
    RecordingPainter painter;
    canvas->DrawScreen(painter);
    ASSERT_GE(painter.calls.size(), 2u);
    // The title's 800x80 units become 533.333x53.3333 pixels centred on x = 640, so the left edge
    // is 640 - 266.667 = 373.333.
    EXPECT_EQ(painter.calls[1], "text 背包 32px anchor 4 373.333,500 533.333x53.3333");
    size_t images = 0;
    for (const auto& call : painter.calls) {
        images += call.starts_with("image ");
    }
    EXPECT_EQ(images, 1u + 6u + 2u) << "panel, six cells, two buttons";
}

TEST_F(CanvasDrawTest, ButtonsPaintTheirStateOverTheirOwnArt) {
    eng->SetScreenSize(1920, 1080);
    Canvas* canvas = MakeCanvas();
    Image* face = ImageAt(canvas->gameObject(), "Face", {.size = {200, 100}});
    Button* button = face->gameObject()->AddComponent<Button>();
    ImageAt(face->gameObject(), "Icon", {.size = {50, 50}});
    auto paint = [&] {
        RecordingPainter painter;
        painter.withRed = true;
        canvas->DrawScreen(painter);
        return painter.calls;
    };
    EXPECT_EQ(paint(), (std::vector<std::string>{"image - 860,490 200x100 fill 1 alpha 1 red 1",
                                                 "image - 935,515 50x50 fill 1 alpha 1 red 1"}));
    // Red and alpha were both 1, so the values recorded next are the tint's own factors, and they
    // reach the icon because it is a child of the button.
    button->interactable = false;
    EXPECT_EQ(paint(),
              (std::vector<std::string>{"image - 860,490 200x100 fill 1 alpha 0.85 red 0.65",
                                        "image - 935,515 50x50 fill 1 alpha 0.85 red 0.65"}))
        << "an unusable button and all it holds are dim";
    button->interactable = true;
    // The press goes straight to the button and no release follows, so it is still held when
    // painted.
    button->OnPointerDown(PointerEvent{0, {960, 540}, {960, 540}, {}});
    EXPECT_EQ(paint(), (std::vector<std::string>{"image - 860,490 200x100 fill 1 alpha 1 red 0.72",
                                                 "image - 935,515 50x50 fill 1 alpha 1 red 0.72"}))
        << "a held button is darker";
}

// The canvas keeps rectangles, parts and bounds between frames: each change below must show in
// the next frame's painting, and what lies wholly off screen or outside its clip is skipped.
TEST_F(CanvasDrawTest, KeptLayoutFollowsEveryChangeAndSkipsWhatCannotBeSeen) {
    eng->SetScreenSize(1920, 1080);
    Canvas* canvas = MakeCanvas();
    GameObject* root = canvas->gameObject();
    // A window parked beside the screen, as a closed one waits, with a button inside.
    Image* window = ImageAt(root, "Window", {.position = {2880, 0}, .size = {400, 300}});
    // The window's centre is at 960 + 2880 = 3840 and its left edge at 3640, past the screen's
    // 1920; the button is off screen with it.
    Image* button = ImageAt(window->gameObject(), "Button", {.size = {100, 50}});
    button->gameObject()->AddComponent<Button>();
    Image* list = ImageAt(root, "List", {.position = {0, -400}, .size = {300, 100}});
    list->gameObject()->AddComponent<ScrollRect>();
    // The list spans y 90 to 190, while the row's centre at 140 + 300 = 440 puts it at 400 to 480,
    // wholly outside the clip.
    RectTransform* row =
        Element(list->gameObject(), "Row", {.position = {0, 300}, .size = {300, 80}});
    row->gameObject()->AddComponent<Image>();
    auto paint = [&] {
        RecordingPainter painter;
        canvas->DrawScreen(painter);
        return painter.calls;
    };
    auto hits = [&](Vector2 point) {
        std::vector<GameObject*> out;
        canvas->Raycast(point, out);
        return out;
    };
    // The clip and its pop are recorded even with no child painted between them.
    const std::vector<std::string> listOnly{"image - 810,90 300x100 fill 1 alpha 1",
                                            "clip 810,90 300x100", "unclip"};
    EXPECT_EQ(paint(), listOnly) << "the parked window and the row scrolled away are skipped";

    window->rectTransform()->SetAnchoredPosition({0, 0});  // opened
    EXPECT_EQ(paint(), (std::vector<std::string>{"image - 760,390 400x300 fill 1 alpha 1",
                                                 "image - 910,515 100x50 fill 1 alpha 1",
                                                 listOnly[0], listOnly[1], listOnly[2]}));
    // Hits come topmost first, the reverse of the painting order.
    EXPECT_EQ(hits({960, 540}),
              (std::vector<GameObject*>{button->gameObject(), window->gameObject()}));

    // The row scrolls into view: its parent's clip keeps it, and a tap finds it there.
    row->SetAnchoredPosition({0, 0});
    // The row adds one call, between the clip and its pop, to the five before.
    EXPECT_EQ(paint().size(), 6u);
    EXPECT_EQ(hits({960, 140}), (std::vector<GameObject*>{row->gameObject(), list->gameObject()}));

    // Sizes flow down: a stretched child follows its parent's new size.
    Image* fill = ImageAt(window->gameObject(), "Fill", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    window->rectTransform()->SetSizeDelta({200, 100});
    std::vector<std::string> calls = paint();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[2], "image - 860,490 200x100 fill 1 alpha 1") << "the stretched fill";

    // Parts come and go: a graphic removed and another added, a sibling brought to the front.
    Destroy(fill);
    // Only the Image component was destroyed, so its object keeps its place in the tree and can
    // take a Text.
    fill->gameObject()->AddComponent<Text>()->text = "新";
    // This reorders the window's children only; the list is the window's sibling and still paints
    // after the button.
    button->gameObject()->SetAsLastSibling();
    calls = paint();
    // Still seven calls, as the text replaces the image; a stale image left in the kept parts
    // would make eight.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[1], "text 新 32px anchor 4 860,490 200x100");
    EXPECT_EQ(calls[2], "image - 910,515 100x50 fill 1 alpha 1") << "the button now on top";

    // A new screen size moves everything at once.
    eng->SetScreenSize(960, 540);
    // The scale is now 960 / 1920 = 0.5, so the 200x100 window becomes 100x50 and starts at 480 -
    // 50 = 430 and 270 - 25 = 245.
    EXPECT_EQ(paint()[0], "image - 430,245 100x50 fill 1 alpha 1");
}
