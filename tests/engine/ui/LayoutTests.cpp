#include <gtest/gtest.h>

#include "engine/ui/GridLayoutGroup.hpp"
#include "support/UiFixture.hpp"

using namespace engine;

namespace {

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

}  // namespace

class LayoutTest : public UiFixture {};

// The canvas matches the height: at 1280x720 one unit is 2/3 px and the canvas is 1920 wide;
// at 1600x1080 one unit is a pixel and the canvas is only 1600 wide, so anchors to the right
// edge and stretched widths move with it.
TEST_F(LayoutTest, AnchorsPivotAndSizeGiveTheScreenRectAtTwoWindowSizes) {
    Canvas* canvas = MakeCanvas(1.0f);
    GameObject* root = canvas->gameObject();
    RectTransform* centred = Element(root, "Centred", {.position = {100, -50}, .size = {200, 100}});
    RectTransform* bar = Element(root, "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 120}});
    RectTransform* corner = Element(root, "Corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 80}});
    RectTransform* inset =
        Element(centred->gameObject(), "Inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-20, -20}});
    const float k = 2.0f / 3.0f;
    struct Case {
        const char* name;
        RectTransform* rt;
        Rect at1280x720;
        Rect at1600x1080;
    };
    const Case cases[] = {
        {"centred", centred, {960 * k, 440 * k, 200 * k, 100 * k}, {800, 440, 200, 100}},
        {"stretched bar", bar, {20 * k, 20 * k, 1880 * k, 120 * k}, {20, 20, 1560, 120}},
        {"top-right corner", corner, {1830 * k, 990 * k, 80 * k, 80 * k}, {1510, 990, 80, 80}},
        {"inset child", inset, {970 * k, 450 * k, 180 * k, 80 * k}, {810, 450, 180, 80}},
    };
    eng->SetScreenSize(1280, 720);
    EXPECT_NEAR(canvas->scaleFactor(), k, 1e-5f);
    for (const Case& c : cases) {
        ExpectRect(c.rt->screenRect(), c.at1280x720, std::string(c.name) + " at 1280x720");
    }
    eng->SetScreenSize(1600, 1080);
    for (const Case& c : cases) {
        ExpectRect(c.rt->screenRect(), c.at1600x1080, std::string(c.name) + " at 1600x1080");
    }
    EXPECT_FLOAT_EQ(canvas->rectTransform()->rect().width, 1600.0f) << "canvas units per screen";
}

TEST_F(LayoutTest, MatchingWidthOrHeightBlendsTheScale) {
    eng->SetScreenSize(3840, 1080);  // twice the reference width, the reference height
    struct Case {
        float match;
        float scale;
    };
    for (Case c : {Case{0.0f, 2.0f}, Case{1.0f, 1.0f}, Case{0.5f, std::sqrt(2.0f)}}) {
        Canvas* canvas = MakeCanvas(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << "match " << c.match;
        EXPECT_NEAR(canvas->size().y, 1080.0f / c.scale, 0.01f) << "match " << c.match;
    }
}

// A UI object's local position is its pivot relative to its parent's pivot in canvas units,
// its world position is its pivot on screen, and writing the local position moves it.
TEST_F(LayoutTest, TheTransformFollowsTheRectangleAndMovesItWhenWritten) {
    eng->SetScreenSize(1280, 720);
    Canvas* canvas = MakeCanvas(1.0f);
    RectTransform* corner =
        Element(canvas->gameObject(), "Corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {80, 80}});
    RectTransform* thumb = Element(corner->gameObject(), "Thumb", {.size = {20, 20}});
    GameObject* go = corner->gameObject();
    EXPECT_EQ(go->localPosition().xy(), (Vector2{950, 530}));
    EXPECT_NEAR(go->position().x, 1910.0f * 2 / 3, 0.01f);
    EXPECT_NEAR(go->position().y, 1070.0f * 2 / 3, 0.01f);

    eng->SetScreenSize(1600, 1080);
    Frames(1);
    EXPECT_EQ(go->localPosition().xy(), (Vector2{790, 530})) << "the canvas narrowed";

    // Written local positions are relative to the parent's pivot (the corner's top-right),
    // not to the anchors (its centre); the pivot lands exactly there.
    thumb->gameObject()->SetLocalPosition({-30, 12, 0});
    EXPECT_EQ(thumb->anchoredPosition(), (Vector2{10, 52}));
    Rect r = thumb->screenRect();
    EXPECT_NEAR(r.center().x, 1590.0f - 30.0f, 0.01f);
    EXPECT_NEAR(r.center().y, 1070.0f + 12.0f, 0.01f);

    // Moving under another parent keeps the anchored position, re-derived for the new parent.
    thumb->gameObject()->SetParent(canvas->gameObject());
    EXPECT_EQ(thumb->anchoredPosition(), (Vector2{10, 52}));
    EXPECT_NEAR(thumb->screenRect().center().x, 800.0f + 10.0f, 0.01f);
    EXPECT_EQ(thumb->gameObject()->localPosition().xy(), (Vector2{10, 52}));
}

TEST_F(LayoutTest, ACopyOfATemplateLaysOutLikeTheOriginal) {
    eng->SetScreenSize(1920, 1080);
    Canvas* canvas = MakeCanvas();
    GameObject* first = Panel(canvas);
    GameObject* second = engine::Instantiate(first, canvas->gameObject());
    for (const char* path : {"", "Title", "CloseButton", "UseButton/Label", "Grid/Cell5"}) {
        GameObject* a = *path ? first->Find(path) : first;
        GameObject* b = *path ? second->Find(path) : second;
        ASSERT_TRUE(a && b) << path;
        ExpectRect(b->GetComponent<RectTransform>()->screenRect(),
                   a->GetComponent<RectTransform>()->screenRect(), path);
    }
    ExpectRect(first->GetComponent<RectTransform>()->screenRect(), {560, 240, 800, 600}, "panel");
    ExpectRect(first->Find("Title")->GetComponent<RectTransform>()->screenRect(),
               {560, 750, 800, 80}, "title along the top edge");
}

class GridTest : public UiFixture {
  protected:
    Vector2 TopLeftOf(GameObject* cell) {
        Rect r = cell->GetComponent<RectTransform>()->screenRect();
        return {r.x, r.y + r.height};
    }
};

// The template's grid: 3 columns of 100-unit cells, 20 apart, its top-left corner at
// (790, 670) on a 1920x1080 screen.
TEST_F(GridTest, PlacesTheCellsAndSwitchedOffLeavesThemWhereTheyAre) {
    eng->SetScreenSize(1920, 1080);
    GameObject* panel = Panel(MakeCanvas());
    GameObject* grid = panel->Find("Grid");
    for (int i = 0; i < 6; ++i) {
        GameObject* cell = grid->GetChild(i);
        Vector2 expected{790.0f + 120.0f * static_cast<float>(i % 3),
                         670.0f - 120.0f * static_cast<float>(i / 3)};
        EXPECT_EQ(TopLeftOf(cell), expected) << cell->name();
        EXPECT_EQ(cell->GetComponent<RectTransform>()->rect().width, 100.0f);
    }

    // Still on: an inactive cell leaves the flow and the next takes its place.
    Vector2 firstPlace = TopLeftOf(grid->GetChild(0));
    grid->GetChild(0)->SetActive(false);
    Frames(1);
    EXPECT_EQ(TopLeftOf(grid->GetChild(1)), firstPlace);

    auto* layout = grid->GetComponent<GridLayoutGroup>();
    layout->SetEnabled(false);
    std::vector<Vector2> before;
    for (int i = 0; i < 6; ++i) {
        before.push_back(TopLeftOf(grid->GetChild(i)));
    }
    grid->GetChild(0)->SetActive(true);
    layout->cellSize = {50, 50};
    Frames(3);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(TopLeftOf(grid->GetChild(i)), before[i]) << "cell " << i << " kept its place";
    }
}

TEST_F(GridTest, TheStartCornerAndAxisDecideTheOrderOfTheCells) {
    eng->SetScreenSize(1920, 1080);
    Canvas* canvas = MakeCanvas();
    struct Case {
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        GridLayoutGroup::Constraint constraint;
        // Column and row (from the top-left) of cells 0, 1 and 3 of six.
        std::array<std::pair<int, int>, 3> places;
    };
    using G = GridLayoutGroup;
    const Case cases[] = {
        {G::Corner::UpperLeft,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         {{{0, 0}, {1, 0}, {0, 1}}}},
        {G::Corner::UpperRight,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         {{{2, 0}, {1, 0}, {2, 1}}}},
        {G::Corner::LowerLeft,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         {{{0, 1}, {1, 1}, {0, 0}}}},
        {G::Corner::UpperLeft,
         G::Axis::Vertical,
         G::Constraint::FixedRowCount,
         {{{0, 0}, {0, 1}, {1, 1}}}},
        // Flexible: as many 100-unit cells as fit across 350 units, three.
        {G::Corner::UpperLeft,
         G::Axis::Horizontal,
         G::Constraint::Flexible,
         {{{0, 0}, {1, 0}, {0, 1}}}},
    };
    for (const Case& c : cases) {
        RectTransform* area = Element(canvas->gameObject(), "Area", {.size = {350, 250}});
        for (int i = 0; i < 6; ++i) {
            Element(area->gameObject(), "Cell", {});
        }
        auto* grid = area->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 100};
        grid->spacing = {10, 10};
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->constraint = c.constraint;
        grid->constraintCount = c.constraint == G::Constraint::FixedRowCount ? 2 : 3;
        grid->SetLayout();
        Rect r = area->screenRect();
        int n = 0;
        for (int i : {0, 1, 3}) {
            auto [col, row] = c.places[n++];
            Vector2 expected{r.x + 110.0f * static_cast<float>(col),
                             r.y + r.height - 110.0f * static_cast<float>(row)};
            EXPECT_EQ(TopLeftOf(area->gameObject()->GetChild(i)), expected)
                << "case " << (&c - cases) << " cell " << i;
        }
        Destroy(area->gameObject());
    }
}
