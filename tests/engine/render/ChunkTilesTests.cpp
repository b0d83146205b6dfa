// The blocks' layer is drawn through pictures of its chunks, and the light through one shade per
// cell: pictures held against the same sprites drawn one by one, through the changes a game
// makes between frames, and the shade's run between cell centres measured in pixels.
#include <functional>
#include <vector>

#include "engine/core/Log.hpp"
#include "support/RenderFixture.hpp"

using engine::Vector2;

namespace {

// Draws a grid of shades, one per cell, as the light does.
class ShadeDrawable : public engine::WorldDrawable {
  public:
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> shade;
    void Draw(engine::WorldPainter& painter) override {
        painter.DrawShade(x0, y0, width, height, shade.data());
    }
};

int Channel(const Rgba& c, int i) {
    return i == 0 ? c.r : i == 1 ? c.g : c.b;
}

}  // namespace

class ChunkTilesTest : public RenderFixture {
  protected:
    // Blocks on both sides of the chunk edges at 0 and -16, and a translucent sprite over them.
    void Build() {
        Start();
        // Not a whole number of pixels per unit: block edges round one by one.
        camera->orthographicSize = 3.7f;
        camera->gameObject()->SetLocalPosition({0.3f, -0.2f, -10.0f});
        parent = engine::CreateGameObject("Parent");
        for (int x = -8; x < 8; ++x) {
            for (int y = -5; y < 4; ++y) {
                auto* s = Sprite("Block", {static_cast<float>(x), static_cast<float>(y)},
                                 (x + y) % 3 == 0 ? "Quad" : "Red");
                if (x == 2 && y == 1) {
                    s->gameObject()->SetParent(parent);
                }
                blocks.push_back(s);
            }
        }
        for (auto* s : blocks) {
            s->sortingLayerName = "Block";
        }
        auto* over = Sprite("Over", {0.5f, 0.5f}, "Blue", {3, 2});
        over->color.a = 0.5f;
    }

    // The frame as drawn through the pictures, and the same scene with the blocks on a layer
    // that is drawn sprite by sprite.
    bool LooksDrawnOneByOne() {
        auto cached = Shot();
        for (auto* s : blocks) {
            s->sortingLayerName = "Default";
        }
        auto reference = Shot();
        for (auto* s : blocks) {
            s->sortingLayerName = "Block";
        }
        return cached && reference && SamePicture(cached.get(), reference.get());
    }

    engine::GameObject* parent = nullptr;
    std::vector<engine::SpriteRenderer*> blocks;
};

TEST_F(ChunkTilesTest, TheBlocksLayerLooksLikeItsSpritesDrawnOneByOneThroughEveryChange) {
    Build();
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"nothing yet", [] {}},
        {"the camera moved by a fraction of a pixel",
         [&] {
             camera->gameObject()->SetLocalPosition({0.317f, -0.183f, -10.0f});
         }},
        {"a block moved within its chunk",
         [&] {
             blocks[5]->gameObject()->SetLocalPosition({-7.0f, 5.0f, 0.0f});
         }},
        {"a block moved into another chunk",
         [&] {
             blocks[6]->gameObject()->SetLocalPosition({3.0f, 4.0f, 0.0f});
         }},
        {"a sprite swapped", [&] { blocks[20]->SetSprite("Blue"); }},
        {"a tint",
         [&] {
             blocks[30]->color = {1.0f, 1.0f, 1.0f, 0.4f};
         }},
        {"a drawable disabled", [&] { blocks[40]->SetEnabled(false); }},
        {"a parent deactivated", [&] { parent->SetActive(false); }},
        {"a block destroyed",
         [&] {
             engine::Destroy(blocks[50]->gameObject());
             eng->scene().FlushDestroyed();
             blocks.erase(blocks.begin() + 50);
         }},
        {"a block added",
         [&] {
             blocks.push_back(Sprite("Added", {-9.0f, -6.0f}, "Quad"));
         }},
        {"a zoom", [&] { camera->orthographicSize = 5.3f; }},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_TRUE(LooksDrawnOneByOne()) << change.what;
    }
}

TEST_F(ChunkTilesTest, AnUnchangedChunkIsCopiedNotDrawnAgain) {
    Build();
    // Four chunks of blocks: more than one frame makes pictures of.
    Shot();
    Shot();
    const long made = renderer->tiles().bakeCount();
    EXPECT_EQ(made, 4);
    camera->gameObject()->SetLocalPosition({0.8f, 0.1f, -10.0f});
    Shot();
    EXPECT_EQ(renderer->tiles().bakeCount(), made) << "the camera alone moved";
    blocks[3]->SetSprite("Blue");
    Shot();
    EXPECT_EQ(renderer->tiles().bakeCount(), made + 1) << "one chunk changed";
}

TEST_F(ChunkTilesTest, TheShadeRunsStraightFromCellCentreToCellCentre) {
    Start();
    camera->backgroundColor = {1.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        const char* what;
        int x0, y0, width, height;
        std::vector<uint8_t> shade;
        // Screen pixels (from the top left) and the shade expected there.
        std::vector<std::pair<Vector2, int>> expected;
    };
    // 16 pixels a unit, the world's origin between pixels 159 and 160, 79 and 80.
    const Case cases[] = {
        {"across",
         -1,
         0,
         3,
         1,
         {0, 255, 0},
         {{{143, 79}, 0},
          {{144, 79}, 8},
          {{151, 79}, 120},
          {{159, 79}, 247},
          {{167, 79}, 135},
          {{10, 79}, 0},
          {{300, 79}, 0}}},
        {"upwards",
         0,
         0,
         1,
         2,
         {0, 200},
         {{{159, 79}, 6}, {{159, 71}, 106}, {{159, 10}, 200}, {{159, 120}, 0}}},
    };
    for (const Case& c : cases) {
        auto* go = engine::CreateGameObject("Shade");
        auto* shade = go->AddComponent<ShadeDrawable>();
        shade->x0 = c.x0;
        shade->y0 = c.y0;
        shade->width = c.width;
        shade->height = c.height;
        shade->shade = c.shade;
        auto shot = Shot();
        ASSERT_NE(shot, nullptr);
        for (const auto& [at, dark] : c.expected) {
            Rgba p = PixelAt(shot.get(), static_cast<int>(at.x), static_cast<int>(at.y));
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(Channel(p, i), 255 - dark, 3)
                    << c.what << " at " << at.x << "," << at.y;
            }
            EXPECT_EQ(p.a, 255);
        }
        engine::Destroy(go);
        eng->scene().FlushDestroyed();
    }
}

TEST_F(RenderFixture, AFarReachingSpriteIsDrawnOnceWhateverChunksAreInView) {
    Start();
    // Scaled past a chunk's reach; the view around the origin holds chunk (-1, -1).
    auto* wide = Sprite("Wide", {0, 0}, "White", {160, 160});
    wide->color = {1.0f, 1.0f, 1.0f, 0.5f};
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    // The background, half covered by white once.
    Rgba p = PixelAt(shot.get(), 100, 40);
    EXPECT_NEAR(p.r, (16 + 255) / 2, 2);
    EXPECT_NEAR(p.g, (32 + 255) / 2, 2);
    EXPECT_NEAR(p.b, (48 + 255) / 2, 2);
}
