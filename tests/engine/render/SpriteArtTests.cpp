// Art files: the text format's pixels, pivots and errors, and loading a whole art folder into
// the atlas, where a name given twice stops the start.
#include <SDL_image.h>

#include "engine/render/SpriteArt.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "support/RenderFixture.hpp"

using engine::SpriteImage;

TEST(SpriteArt, GridsBecomeRgbaRowsFromTheTopWithAPivot) {
    const char* text = R"(
# two sprites share the palette
palette
  a #102030
  b #40506080

sprite Pair
ab
.a

sprite Tall pivot 0.5 0
a
b
a
)";
    std::vector<SpriteImage> images;
    std::string error;
    ASSERT_TRUE(engine::ParseSpriteText(text, "pair.sprites", images, error)) << error;
    ASSERT_EQ(images.size(), 2u);
    const SpriteImage& pair = images[0];
    EXPECT_EQ(pair.name, "Pair");
    EXPECT_EQ(pair.width, 2);
    EXPECT_EQ(pair.height, 2);
    // Without a pivot in the text a sprite gets its middle, in pixels: 2 x 2 gives (1, 1). The
    // pivot written out for Tall is kept as given.
    EXPECT_EQ(pair.pivot, (engine::Vector2{1.0f, 1.0f}));
    EXPECT_EQ(pair.origin, "pair.sprites:7");
    // Six digits make an opaque colour (alpha ff), eight carry their own alpha, here 80, and '.'
    // becomes four zero bytes. The upper row "ab" comes first, then ".a".
    const std::vector<uint8_t> pixels = {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0x80,
                                         0,    0,    0,    0,    0x10, 0x20, 0x30, 0xff};
    EXPECT_EQ(pair.pixels, pixels);
    EXPECT_EQ(images[1].pivot, (engine::Vector2{0.5f, 0.0f}));
    EXPECT_EQ(images[1].height, 3);
}

TEST(SpriteArt, MalformedFilesNameTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Lines count from 1. A fault in a row or palette entry is reported at that line, but a sprite
    // without rows at its own "sprite" line, whether another sprite or the end of the text
    // follows. The first row sets the width that later rows must match.
    const Case cases[] = {
        {"sprite A\nx\n", "art.sprites:2: 'x' in sprite 'A' is not in the palette"},
        {"palette\nx #ff0000\nsprite A\nxx\nx\n",
         "art.sprites:5: row 2 of sprite 'A' is 1 pixels wide, the first row 2"},
        {"palette\nx #ff0000\nsprite A\nsprite B\nx\n", "art.sprites:3: sprite 'A' has no rows"},
        {"palette\nx #ff0000\nsprite A\n", "art.sprites:3: sprite 'A' has no rows"},
        {"palette\nx red\n", "art.sprites:2: bad colour 'red'"},
        {"palette\nxy #ff0000\n", "art.sprites:2: bad palette entry 'xy #ff0000'"},
        {"palette\n. #ff0000\n", "art.sprites:2: '.' is always transparent"},
        {"palette\nx #ff0000\nx #00ff00\n", "art.sprites:3: palette character 'x' is given twice"},
        {"sprite\n", "art.sprites:1: expected 'sprite NAME' or 'sprite NAME pivot X Y'"},
        {"sprite A pivot 1 up\n", "art.sprites:1: bad pivot of sprite 'A'"},
        {"xx\n", "art.sprites:1: expected 'palette' or 'sprite NAME', found 'xx'"},
        {"palette\nx #ff0000\nsprite A\nx x\n", "art.sprites:4: a row of sprite 'A' holds a blank"},
    };
    for (const Case& c : cases) {
        std::vector<SpriteImage> images;
        std::string error;
        EXPECT_FALSE(engine::ParseSpriteText(c.text, "art.sprites", images, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n got: " << error;
    }
}

TEST_F(RenderFixture, EveryArtFileOfTheFolderReachesTheAtlas) {
    // One file lies in a subfolder and one directly in art, so the search has to go down into
    // folders. Both must exist before Start(), after which the atlas is read.
    std::filesystem::create_directories(assetsDir / "art" / "creatures");
    WriteFile("art/creatures/more.sprites", "palette\nk #000000\nsprite Deep\nkk\nkk\n");
    // A PNG is one sprite named after its file.
    SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(png, nullptr, SDL_MapRGBA(png->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(png, (assetsDir / "art" / "Leaf.png").c_str()), 0);
    SDL_FreeSurface(png);

    Start();
    const engine::SpriteAtlas& atlas = renderer->atlas();
    // Only Deep and Leaf are written by this test; the other five names come with the fixture.
    for (const char* name : {"Quad", "Corner", "Red", "Blue", "White", "Deep", "Leaf"}) {
        EXPECT_NE(atlas.Find(name), nullptr) << name;
    }
    const engine::AtlasSprite* leaf = atlas.Find("Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->source.w, 3);
    EXPECT_EQ(leaf->source.h, 2);
    // A PNG states no pivot, so it gets the middle as well: 3 / 2 and 2 / 2.
    EXPECT_EQ(leaf->pivot, (engine::Vector2{1.5f, 1.0f}));
    // Packed sprites never overlap, borders included.
    std::vector<SDL_Rect> cells;
    for (const char* name : {"Quad", "Corner", "Red", "Blue", "White", "Deep", "Leaf"}) {
        SDL_Rect r = atlas.Find(name)->source;
        // Each cell is the sprite grown by a pixel on every side. Cells may touch but not overlap,
        // so two neighbours need two free pixels between them: after a sprite at x 1 of width 3,
        // the next can start at x 6.
        cells.push_back({r.x - 1, r.y - 1, r.w + 2, r.h + 2});
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = i + 1; j < cells.size(); ++j) {
            EXPECT_FALSE(SDL_HasIntersection(&cells[i], &cells[j])) << i << " " << j;
        }
    }
    auto* leafObject = Sprite("Leaf", {0, 0}, "Leaf");
    // Creating the object draws nothing by itself; the sprite is painted by the frame that Shot()
    // takes.
    EXPECT_EQ(renderer->stats().spritesDrawn, 0);
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    // Three pixels about the centre: half-pixel edges round away from the pivot's left.
    EXPECT_EQ(PixelAt(shot.get(), 159, 79), kGreen);
    EXPECT_EQ(PixelAt(shot.get(), 161, 80), kGreen);
    // Around the centre at x 160 the sprite spans 158.5 to 161.5, which lands on columns 159 to
    // 161. Columns 158 and 162 are the first ones outside.
    EXPECT_EQ(PixelAt(shot.get(), 158, 80), kBackground);
    EXPECT_EQ(PixelAt(shot.get(), 162, 80), kBackground);
    EXPECT_NE(leafObject, nullptr);
}

TEST_F(RenderFixture, ANameDefinedTwiceOrAFontThatCannotBeOpenedStopsTheStart) {
    WriteFile("art/again.sprites", "palette\nk #000000\n\nsprite Quad\nk\n");
    engine::EngineOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    options.logToFile = false;
    // The engine is made here directly so that the test can call CreateOffscreen itself and see
    // the null result with its error. Both attempts below use this same engine.
    eng = std::make_unique<engine::Engine>(options);
    std::string error;
    EXPECT_EQ(engine::Renderer::CreateOffscreen(*eng, error), nullptr);
    EXPECT_NE(error.find("sprite 'Quad' is defined twice: at art/again.sprites:4 and at "
                         "art/test.sprites:9"),
              std::string::npos)
        << error;

    // Left in place, the doubled name would still be there to stop the second attempt, and the
    // font might never be reached.
    std::filesystem::remove(assetsDir / "art" / "again.sprites");
    // A missing file falls back to an installed font; a broken one is the font asked for.
    WriteFile("broken.ttc", "not a font");
    const std::string broken = (assetsDir / "broken.ttc").string();
    // The pieces join to {"font": "PATH"}. The second attempt has to pick up settings written
    // after the engine was made.
    WriteFile("settings/render.json", R"({"font": ")" + broken + R"("})");
    // Emptied so that the checks below can only match what the second attempt reports.
    error.clear();
    EXPECT_EQ(engine::Renderer::CreateOffscreen(*eng, error), nullptr);
    EXPECT_NE(error.find("cannot open the font " + broken), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-wqy-microhei"), std::string::npos) << error;
}

TEST(SpriteAtlas, SpritesTooBigForOneTextureAreRefused) {
    SpriteImage wide;
    wide.name = "Wide";
    wide.width = 600;
    wide.height = 1;
    // Four bytes for each of the 600 x 1 pixels: the buffer fits the stated size, which leaves the
    // width, over the limit of 512, as the reason for the refusal.
    wide.pixels.assign(600 * 4, 255);
    std::string error;
    EXPECT_EQ(engine::SpriteAtlas::Build({wide}, error, 512), nullptr);
    EXPECT_NE(error.find("more than the largest texture (512)"), std::string::npos) << error;
}
