// The application icon composed from sprites: placement, stacking, clipping, and scaling that
// keeps pixel art sharp when enlarged and loses no colour when reduced.
#include "engine/render/AppIcon.hpp"

#include "engine/render/RenderSettings.hpp"
#include "support/RenderFixture.hpp"

namespace {

engine::SpriteImage Solid(const std::string& name, int size, Rgba colour) {
    engine::SpriteImage image;
    image.name = name;
    image.width = size;
    image.height = size;
    // Written in place: g++ 12 takes inserting a four-byte list for a buffer overflow at -O2.
    image.pixels.resize(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = static_cast<uint8_t>(colour.r);
        image.pixels[i + 1] = static_cast<uint8_t>(colour.g);
        image.pixels[i + 2] = static_cast<uint8_t>(colour.b);
        image.pixels[i + 3] = static_cast<uint8_t>(colour.a);
    }
    return image;
}

class AppIconTest : public ::testing::Test {
  protected:
    // A 4-pixel canvas: red fills the left half, a blue pixel sits on it at (1, 1), and a green
    // square hangs over the lower-right corner, only its top-left pixel on the canvas.
    engine::IconLayout layout{4, {{"Red", 0, 0}, {"Blue", 1, 1}, {"Green", 3, 3}}};
    std::vector<engine::SpriteImage> art{Solid("Red", 2, kRed), Solid("Blue", 1, kBlue),
                                         Solid("Green", 2, kGreen)};
    engine::SpriteImage icon;
    std::string error;
};

}  // namespace

TEST_F(AppIconTest, SpritesArePlacedInOrderAndClippedToTheCanvas) {
    ASSERT_TRUE(engine::DrawAppIcon(layout, art, 4, icon, error)) << error;
    ASSERT_EQ(icon.width, 4);
    ASSERT_EQ(icon.height, 4);
    EXPECT_EQ(PixelAt(icon, 0, 0), kRed);
    EXPECT_EQ(PixelAt(icon, 1, 1), kBlue) << "a later sprite covers an earlier one";
    EXPECT_EQ(PixelAt(icon, 3, 3), kGreen);
    EXPECT_EQ(PixelAt(icon, 3, 0).a, 0) << "the canvas is transparent where nothing is drawn";
}

TEST_F(AppIconTest, EnlargingRepeatsPixelsAndReducingAveragesThem) {
    ASSERT_TRUE(engine::DrawAppIcon(layout, art, 16, icon, error)) << error;
    for (int y = 4; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) {
            EXPECT_EQ(PixelAt(icon, x, y), kBlue) << x << "," << y;
        }
    }
    EXPECT_EQ(PixelAt(icon, 3, 4), kRed) << "the edge between two pixels stays sharp";

    ASSERT_TRUE(engine::DrawAppIcon(layout, art, 2, icon, error)) << error;
    // The top-left quarter: three red pixels and a blue one.
    EXPECT_EQ(PixelAt(icon, 0, 0), (Rgba{191, 0, 63, 255}));
    // The lower-right quarter: one green pixel and three transparent ones lend it no darkness.
    EXPECT_EQ(PixelAt(icon, 1, 1), (Rgba{0, 255, 0, 63}));
}

TEST_F(AppIconTest, AMissingSpriteOrAnEmptyLayoutIsAnError) {
    layout.sprites.push_back({"NoSuchSprite", 0, 0});
    EXPECT_FALSE(engine::DrawAppIcon(layout, art, 32, icon, error));
    EXPECT_NE(error.find("NoSuchSprite"), std::string::npos) << error;
    EXPECT_FALSE(engine::DrawAppIcon(engine::IconLayout{}, art, 32, icon, error));
}

TEST(AppIconLayout, TheGamesLayoutDrawsFromItsOwnArt) {
    engine::RenderSettings settings = engine::RenderSettings::LoadIfPresent(
        std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "settings" / "render.json");
    std::vector<engine::SpriteImage> art;
    std::string error;
    ASSERT_TRUE(
        engine::LoadArtFolder(std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / "art", art, error))
        << error;
    engine::SpriteImage icon;
    ASSERT_TRUE(engine::DrawAppIcon(settings.icon, art, 256, icon, error)) << error;
    size_t opaque = 0;
    for (size_t i = 3; i < icon.pixels.size(); i += 4) {
        opaque += icon.pixels[i] == 255 ? 1 : 0;
    }
    EXPECT_GT(opaque, icon.pixels.size() / 4 / 3) << "the picture fills a good part of the icon";
}
