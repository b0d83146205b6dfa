// Draws the desktop icon in the hicolor theme's sizes from the game's own art and render.json's
// icon layout, so the installed icon always matches the art it is made of.
//   blockfield_draw_icons ASSETS_DIR OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/blockfield.png for every SIZE in pixels. A SIZE written
// "<SIZE>m" writes blockfield-maskable.png instead: for launchers that cut an icon to a shape of
// their own, the icon sits in the middle 9/16 (inside the circle every shape keeps) of a square
// of the page's background colour.
#include <stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/AppIcon.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/SpriteArt.hpp"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "blockfield_draw_icons: %s\n", message.c_str());
    return 1;
}

// The page's background colour, #1d2b3a.
constexpr uint8_t kMaskableBackground[4] = {0x1d, 0x2b, 0x3a, 0xff};

// `icon` laid over the middle of a `size` square of the background colour.
engine::SpriteImage OnBackground(const engine::SpriteImage& icon, int size) {
    engine::SpriteImage out;
    out.width = size;
    out.height = size;
    out.pixels.resize(static_cast<size_t>(size) * size * 4);
    const int left = (size - icon.width) / 2;
    const int top = (size - icon.height) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* to = &out.pixels[(static_cast<size_t>(y) * size + x) * 4];
            const int ix = x - left;
            const int iy = y - top;
            const bool inside = ix >= 0 && iy >= 0 && ix < icon.width && iy < icon.height;
            const uint8_t* from =
                inside ? &icon.pixels[(static_cast<size_t>(iy) * icon.width + ix) * 4] : nullptr;
            const int alpha = from ? from[3] : 0;
            for (int c = 0; c < 3; ++c) {
                to[c] = static_cast<uint8_t>(
                    ((from ? from[c] : 0) * alpha + kMaskableBackground[c] * (255 - alpha)) / 255);
            }
            to[3] = 0xff;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return Fail("usage: blockfield_draw_icons ASSETS_DIR OUTPUT_DIR SIZE...");
    }
    const std::filesystem::path assets = argv[1];
    const std::filesystem::path output = argv[2];
    engine::RenderSettings settings =
        engine::RenderSettings::LoadIfPresent(assets / "settings" / "render.json");
    std::vector<engine::SpriteImage> art;
    std::string error;
    if (!engine::LoadArtFolder(assets / "art", art, error)) {
        return Fail(error);
    }
    for (int arg = 3; arg < argc; ++arg) {
        const std::string sizeText = argv[arg];
        const int size = std::atoi(sizeText.c_str());
        const bool maskable = sizeText.ends_with('m');
        engine::SpriteImage icon;
        if (!engine::DrawAppIcon(settings.icon, art, maskable ? size * 9 / 16 : size, icon,
                                 error)) {
            return Fail(error);
        }
        if (maskable) {
            icon = OnBackground(icon, size);
        }
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::path folder = output / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::path file =
            folder / (maskable ? "blockfield-maskable.png" : "blockfield.png");
        if (!stbi_write_png(file.c_str(), icon.width, icon.height, 4, icon.pixels.data(),
                            icon.width * 4)) {
            return Fail("cannot write " + file.string());
        }
    }
    return 0;
}
