// The renderer draws the scene into an offscreen picture that the tests read back pixel by
// pixel: sprite placement, mirroring and rotation, sorting, culling, the camera and the UI pass.
#include "engine/core/Log.hpp"
#include "support/RenderFixture.hpp"

using engine::Vector2;

namespace {

// One expected pixel of the picture: x counts to the right and y downward from the top-left
// corner, while world y points up.
struct PixelCheck {
    int x;
    int y;
    Rgba colour;
};

// Remembers what the painter told it.
class AskingDrawable : public engine::WorldDrawable {
  public:
    engine::Vector2 quadSize;
    // Starts at a size no sprite can have, so the zero size read later proves that the painter
    // answered.
    engine::Vector2 unknownSize{-1, -1};
    engine::Rect view;
    void Draw(engine::WorldPainter& painter) override {
        quadSize = painter.SpriteSize("Quad");
        unknownSize = painter.SpriteSize("NoSuchSprite");
        view = painter.view();
    }
};

}  // namespace

// The view is 10 units high on 160 px, so a unit is 16 px and one sprite pixel covers one screen
// pixel. Corner's pivot at (2, 1) lands at 160 + 32 = 192 across and 80 - 16 = 64 down; the sprite
// extends right and up from there, over x 192..193 and y 62..63.
TEST_F(RenderFixture, ASpriteShowsItsPixelsAroundItsPivot) {
    Start();
    Sprite("Quad", {0.0f, 0.0f}, "Quad");      // pivot in the middle
    Sprite("Corner", {2.0f, 1.0f}, "Corner");  // pivot at its lower-left corner
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->w, 320);
    ASSERT_EQ(shot->h, 160);
    // The screen centre is (160, 80) counted from the top-left pixel.
    const PixelCheck checks[] = {
        {159, 79, kRed},        {160, 79, kGreen},      {159, 80, kBlue},
        {160, 80, kYellow},     {158, 79, kBackground}, {161, 80, kBackground},
        {159, 78, kBackground}, {192, 62, kRed},        {193, 62, kGreen},
        {192, 63, kBlue},       {193, 63, kYellow},     {192, 64, kBackground},
        {191, 63, kBackground}, {0, 0, kBackground},
    };
    for (const PixelCheck& c : checks) {
        EXPECT_EQ(PixelAt(shot.get(), c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

// The scale applies before the rotation, and a positive angle turns counter-clockwise. At a
// quarter turn green moves from the upper right to the upper left, and red from there to the lower
// left. Mirrored, red starts at the upper right, so it is red that ends at the upper left.
TEST_F(RenderFixture, ScaleMirrorsAndRotationTurnTheSpriteAboutItsPivot) {
    struct Case {
        const char* what;
        Vector2 scale;
        float rotation;
        std::vector<PixelCheck> checks;
    };
    const Case cases[] = {
        {"plain",
         {1, 1},
         0,
         {{159, 79, kRed}, {160, 79, kGreen}, {159, 80, kBlue}, {160, 80, kYellow}}},
        {"mirrored",
         {-1, 1},
         0,
         {{159, 79, kGreen}, {160, 79, kRed}, {159, 80, kYellow}, {160, 80, kBlue}}},
        {"upside down",
         {1, -1},
         0,
         {{159, 79, kBlue}, {160, 79, kYellow}, {159, 80, kRed}, {160, 80, kGreen}}},
        {"doubled",
         {2, 2},
         0,
         {{158, 78, kRed},
          {159, 79, kRed},
          {161, 78, kGreen},
          {158, 81, kBlue},
          {161, 81, kYellow},
          {157, 78, kBackground},
          {162, 81, kBackground}}},
        // Turned sprites are sampled by SDL's rotation, which may shift an edge by a pixel:
        // check the middle of each quarter of an 16 x 16 picture.
        {"quarter turn",
         {8, 8},
         90,
         {{156, 76, kGreen}, {163, 76, kYellow}, {156, 83, kRed}, {163, 83, kBlue}}},
        {"mirrored quarter turn",
         {-8, 8},
         90,
         {{156, 76, kRed}, {163, 76, kBlue}, {156, 83, kGreen}, {163, 83, kYellow}}},
        {"half turn",
         {8, 8},
         180,
         {{156, 76, kYellow}, {163, 76, kBlue}, {156, 83, kGreen}, {163, 83, kRed}}},
    };
    Start();
    engine::SpriteRenderer* quad = Sprite("Quad", {0.0f, 0.0f}, "Quad");
    for (const Case& c : cases) {
        // One sprite serves all the cases, so both scale and rotation are set each time and
        // nothing carries over.
        quad->gameObject()->SetLocalScale({c.scale.x, c.scale.y, 1.0f});
        quad->gameObject()->SetLocalRotation(c.rotation);
        auto shot = Shot();
        ASSERT_NE(shot, nullptr);
        for (const PixelCheck& p : c.checks) {
            EXPECT_EQ(PixelAt(shot.get(), p.x, p.y), p.colour)
                << c.what << " at " << p.x << "," << p.y;
        }
    }
}

// The layer is compared first, so Foreground at order 0 covers Block at order 100. Within a layer
// the higher order wins, and on a tie the sprite later in the scene lies on top. An unknown layer
// ranks as Default: NoSuchLayer at order 1 covers Default at 0, but at order 0 it lies below
// Block.
TEST_F(RenderFixture, SortingLayerThenOrderThenSceneOrderDecideWhatIsOnTop) {
    struct Case {
        const char* redLayer;
        int redOrder;
        const char* blueLayer;
        int blueOrder;
        bool redFirstInScene;
        Rgba onTop;
    };
    const Case cases[] = {
        {"Default", 0, "Default", 0, true, kBlue},    {"Default", 0, "Default", 0, false, kRed},
        {"Default", 1, "Default", 0, true, kRed},     {"Default", -1, "Default", 0, false, kBlue},
        {"Foreground", 0, "Block", 100, true, kRed},  {"Background", 5, "Default", 0, false, kBlue},
        {"NoSuchLayer", 1, "Default", 0, true, kRed}, {"NoSuchLayer", 0, "Block", 0, true, kBlue},
    };
    Start();
    for (const Case& c : cases) {
        std::vector<engine::SpriteRenderer*> made;
        // Runs true then false, or the reverse, so the flag decides which colour is created first
        // and with it the scene order that breaks ties.
        for (bool red : {c.redFirstInScene, !c.redFirstInScene}) {
            auto* s = Sprite(red ? "Red" : "Blue", {0, 0}, red ? "Red" : "Blue", {4, 4});
            s->sortingLayerName = red ? c.redLayer : c.blueLayer;
            s->sortingOrder = red ? c.redOrder : c.blueOrder;
            made.push_back(s);
        }
        auto shot = Shot();
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(PixelAt(shot.get(), 160, 80), c.onTop)
            << "red " << c.redLayer << "/" << c.redOrder << " blue " << c.blueLayer << "/"
            << c.blueOrder << (c.redFirstInScene ? ", red first" : ", blue first");
        // The pair must be gone before the next case, or its sprites would compete for the same
        // centre pixel.
        for (auto* s : made) {
            engine::Destroy(s->gameObject());
        }
        eng->scene().FlushDestroyed();
    }
}

TEST_F(RenderFixture, SpritesOutsideTheViewAreSkippedWithoutChangingThePicture) {
    Start();
    Sprite("Quad", {0, 0}, "Quad");
    // The view is 20 units wide: a sprite at x 10 pokes half into it.
    Sprite("Edge", {10.0f, 0.0f}, "Quad");
    std::vector<engine::GameObject*> far;
    // x runs from 11 to 50, past the view's right edge at 10 even with half a sprite's width,
    // 1/16, taken off, so all 40 are culled whatever their y.
    for (int i = 0; i < 40; ++i) {
        far.push_back(Sprite("Far", {11.0f + static_cast<float>(i), -6.0f + 0.25f * i}, "Quad")
                          ->gameObject());
    }
    auto withFar = Shot();
    ASSERT_NE(withFar, nullptr);
    EXPECT_EQ(renderer->stats().spritesDrawn, 2);
    EXPECT_EQ(renderer->stats().spritesCulled, 40);
    // Edge is centred on pixel column 320, so only its left column, 319, falls on the picture.
    EXPECT_EQ(PixelAt(withFar.get(), 319, 79), kRed);

    for (auto* go : far) {
        engine::Destroy(go);
    }
    eng->scene().FlushDestroyed();
    auto without = Shot();
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(renderer->stats().spritesCulled, 0);
    EXPECT_TRUE(SamePicture(withFar.get(), without.get()));
}

TEST_F(RenderFixture, OnlyEnabledDrawablesOfActiveObjectsAreDrawnInTheirColour) {
    Start();
    engine::SpriteRenderer* tinted = Sprite("Tinted", {-2, 0}, "White");
    tinted->color = {0.0f, 1.0f, 0.0f, 1.0f};
    Sprite("Disabled", {0, 0}, "White")->SetEnabled(false);
    auto* parent = engine::CreateGameObject("Hidden Parent");
    Sprite("Child", {2, 0}, "White")->gameObject()->SetParent(parent);
    parent->SetActive(false);
    Sprite("Invisible", {4, 0}, "White")->color.a = 0.0f;

    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot.get(), 160 - 32, 80), kGreen);
    EXPECT_EQ(PixelAt(shot.get(), 160, 80), kBackground);
    EXPECT_EQ(PixelAt(shot.get(), 160 + 32, 80), kBackground);
    EXPECT_EQ(PixelAt(shot.get(), 160 + 64, 80), kBackground);
    // Only Tinted counts: a disabled sprite, a child of an inactive parent and a sprite with zero
    // alpha are left out of the number drawn.
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
}

TEST_F(RenderFixture, TheMainCameraPlacesTheWorldAndClearsWithItsColour) {
    Start();
    Sprite("Quad", {0, 0}, "Quad");
    camera->gameObject()->SetLocalPosition({1.0f, -1.0f, -10.0f});
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    // One unit right and one down of the camera: 16 px left and 16 px up of the centre.
    EXPECT_EQ(PixelAt(shot.get(), 159 - 16, 79 - 16), kRed);
    EXPECT_EQ(PixelAt(shot.get(), 160 - 16, 80 - 16), kYellow);

    camera->orthographicSize = 2.5f;  // twice the pixels per unit
    shot = Shot();
    // At 160 px / 5 units = 32 px per unit the world origin lands on (128, 48), and the quad grows
    // to 4 x 4 px over x 126..129 and y 46..49. The two checks are its opposite corners.
    EXPECT_EQ(PixelAt(shot.get(), 160 - 32 - 2, 80 - 32 - 2), kRed);
    EXPECT_EQ(PixelAt(shot.get(), 160 - 32 + 1, 80 - 32 + 1), kYellow);

    camera->SetEnabled(false);
    shot = Shot();
    // Without an enabled camera the picture is opaque black rather than the background colour, and
    // no sprite is drawn.
    EXPECT_EQ(PixelAt(shot.get(), 160, 80), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(renderer->stats().spritesDrawn, 0);
}

TEST_F(RenderFixture, TheOffscreenPictureFollowsTheScreenSize) {
    Start();
    Sprite("Quad", {0, 0}, "Quad", {16, 16});
    // The view stays 10 units high, so a unit is now 3.2 px and the quad, 2 units wide, about 6
    // px. The checks sit on both sides of the new centre, (32, 16).
    eng->SetScreenSize(64, 32);
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 64);
    EXPECT_EQ(shot->h, 32);
    EXPECT_EQ(PixelAt(shot.get(), 31, 15), kRed);
    EXPECT_EQ(PixelAt(shot.get(), 32, 16), kYellow);
}

TEST_F(RenderFixture, AnUnknownSpriteDrawsNothingAndIsReportedOnce) {
    Start();
    Sprite("Ghost", {0, 0}, "NoSuchSprite");
    engine::LogCapture log;
    Shot();
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot.get(), 160, 80), kBackground);
    EXPECT_EQ(log.Count("the atlas has no sprite 'NoSuchSprite'"), 1u);
}

TEST_F(RenderFixture, DrawablesLearnSpriteSizesAndTheViewFromThePainter) {
    Start();
    camera->gameObject()->SetLocalPosition({3.0f, 1.0f, -10.0f});
    auto* asking = engine::CreateGameObject("Asking")->AddComponent<AskingDrawable>();
    // The picture itself is not needed; taking it makes the renderer call Draw, which fills in the
    // fields.
    Shot();
    EXPECT_EQ(asking->quadSize, (Vector2{2.0f / 16.0f, 2.0f / 16.0f}));
    EXPECT_EQ(asking->unknownSize, (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(asking->view, camera->view());
    // The rectangle starts at the view's lower-left corner: 3 - 10 = -7 and 1 - 5 = -4.
    EXPECT_EQ(asking->view, (engine::Rect{-7.0f, -4.0f, 20.0f, 10.0f}));
}

TEST_F(RenderFixture, OnlyChunksNearTheViewAreVisitedAndMovedSpritesAreFoundWhereTheyGo) {
    // A sprite made before the renderer exists is drawn as well.
    eng = std::make_unique<engine::Engine>(SmallScreenOptions());
    auto* early = engine::CreateGameObject("Early");
    early->AddComponent<engine::SpriteRenderer>()->SetSprite("Red");
    early->SetLocalScale({4, 4, 1});
    std::string error;
    renderer = eng->AddModule(engine::Renderer::CreateOffscreen(*eng, error));
    ASSERT_NE(renderer, nullptr) << error;
    auto* cameraObject = engine::CreateGameObject("Main Camera");
    cameraObject->SetLocalPosition({0.0f, 0.0f, -10.0f});
    camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 5.0f;
    for (int i = 0; i < 400; ++i) {
        Sprite("Far", {100.0f + static_cast<float>(i), 0.0f}, "Blue");
    }
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PixelAt(shot.get(), 160, 80), kRed);
    EXPECT_EQ(renderer->stats().spritesDrawn, 1);
    EXPECT_EQ(renderer->stats().spritesCulled, 400);
    EXPECT_EQ(renderer->drawables().worldCount(), 401u);

    // Moved from far away into the view, a sprite is drawn there; the camera moving far away
    // finds the crowd.
    auto* mover = Sprite("Mover", {300.0f, 0.0f}, "Blue", {2, 2});
    mover->sortingOrder = 1;
    mover->gameObject()->SetLocalPosition({0.0f, 0.0f, 0.0f});
    shot = Shot();
    EXPECT_EQ(PixelAt(shot.get(), 160, 80), kBlue);
    cameraObject->SetLocalPosition({250.0f, 0.0f, -10.0f});
    Shot();
    // The view now spans x 240..260 and the crowd stands one unit apart, so 21 sprites are in it,
    // the two on the borders reaching in by half.
    EXPECT_EQ(renderer->stats().spritesDrawn, 21);
    engine::Destroy(mover->gameObject());
    eng->scene().FlushDestroyed();
    // Early and the 400 far sprites remain; the destroyed mover must no longer be registered.
    EXPECT_EQ(renderer->drawables().worldCount(), 401u);
}

// Sprites reach the software target through copies scaled to their size and one-colour sprites
// through fills: a tint, a new size, a mirror or a new screen between frames must all show,
// and a translucent fill must blend over what was drawn before it.
TEST_F(RenderFixture, ScaledCopiesAndFillsFollowEveryChangeBetweenFrames) {
    Start();
    // The quad covers x 158..161, y 78..81; the shade, drawn over it, x 160..175, y 72..87.
    engine::SpriteRenderer* quad = Sprite("Quad", {0.0f, 0.0f}, "Quad", {2, 2});
    engine::SpriteRenderer* shade = Sprite("Shade", {0.5f, 0.0f}, "White", {16, 16});
    shade->sortingOrder = 1;
    // The changes add up: each frame starts from the state the one before it left. The half-black
    // shade of the second frame still darkens the third and fourth, so reordering them would
    // change the expected colours.
    struct Frame {
        const char* what;
        std::function<void()> change;
        std::vector<PixelCheck> checks;
    };
    const Frame frames[] = {
        {"half-white shade",
         [&] {
             // The shade adds half of white, 128, to half of what lies below: yellow's blue
             // channel goes from 0 to 128, and the background's red from a halved 7 to 135.
             shade->color = {1.0f, 1.0f, 1.0f, 0.5f};
         },
         {{158, 78, kRed}, {161, 81, {255, 255, 128, 255}}, {170, 80, {135, 143, 151, 255}}}},
        {"a red flash under a half-black shade",
         [&] {
             // The tint multiplies the art's colours, so yellow turns red and blue turns black.
             // The shade then halves 255 to 127, but only from x 160 on; columns 158 and 159 keep
             // their full colour.
             quad->color = {1.0f, 0.0f, 0.0f, 1.0f};
             shade->color = {0.0f, 0.0f, 0.0f, 0.5f};
         },
         {{158, 78, kRed},
          {159, 81, {0, 0, 0, 255}},
          {161, 81, {127, 0, 0, 255}},
          {170, 80, {7, 15, 23, 255}}}},
        {"mirrored and twice as large",
         [&] {
             // A white tint brings the art's own colours back. At scale 4 the quad covers x
             // 156..163 and y 76..83, and the negative x swaps its columns, which puts red and
             // blue under the shade.
             quad->color = {1.0f, 1.0f, 1.0f, 1.0f};
             quad->gameObject()->SetLocalScale({-4.0f, 4.0f, 1.0f});
         },
         {{156, 76, kGreen},
          {163, 76, {127, 0, 0, 255}},
          {156, 83, kYellow},
          {163, 83, {0, 0, 127, 255}},
          {155, 76, kBackground}}},
        {"on a screen half as large",
         [&] { eng->SetScreenSize(160, 80); },
         {{79, 39, kGreen}, {78, 41, kYellow}, {80, 40, {0, 0, 127, 255}}}},
    };
    // In the last frame a unit is 8 px: the quad shrinks to x 78..81 and y 38..41, and the shade
    // begins at x 80. Pixel (80, 40) is therefore the mirrored blue quarter at half brightness.
    for (const Frame& f : frames) {
        f.change();
        auto shot = Shot();
        ASSERT_NE(shot, nullptr);
        for (const PixelCheck& p : f.checks) {
            EXPECT_EQ(PixelAt(shot.get(), p.x, p.y), p.colour)
                << f.what << " at " << p.x << "," << p.y;
        }
    }
}
