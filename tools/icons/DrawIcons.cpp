// Draws the desktop icon in the hicolor theme's sizes from the game's own art and render.json's
// icon layout, so the installed icon always matches the art it is made of.
//   blockfield_draw_icons ASSETS_DIR OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/blockfield.png for every SIZE in pixels.
#include <stb_image_write.h>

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
        const int size = std::atoi(argv[arg]);
        engine::SpriteImage icon;
        if (!engine::DrawAppIcon(settings.icon, art, size, icon, error)) {
            return Fail(error);
        }
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::path folder = output / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::path file = folder / "blockfield.png";
        if (!stbi_write_png(file.c_str(), icon.width, icon.height, 4, icon.pixels.data(),
                            icon.width * 4)) {
            return Fail("cannot write " + file.string());
        }
    }
    return 0;
}
