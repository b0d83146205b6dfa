// The application's icon, composed from sprites of the game's own art as render.json lays it
// out: a square canvas in sprite pixels with sprites placed on it (top-left corners, drawn in
// order, later ones on top). Drawn at any size in pixels: larger sizes repeat pixels, so the
// pixel art stays sharp; smaller ones average them, so nothing falls out of the picture.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/render/SpriteArt.hpp"

namespace engine {

struct IconSprite {
    std::string sprite;
    int x = 0;
    int y = 0;
};

struct IconLayout {
    int canvas = 0;
    std::vector<IconSprite> sprites;

    bool empty() const { return canvas <= 0 || sprites.empty(); }
    // {"canvas": N, "sprites": [{"sprite": NAME, "x": X, "y": Y}, ...]}; false when malformed.
    static bool FromJson(const Json& doc, IconLayout& out, std::string& error);
};

// The icon as a `size` x `size` sprite; false, with the reason, when the layout is empty or
// names a sprite the art does not have.
bool DrawAppIcon(const IconLayout& layout, const std::vector<SpriteImage>& art, int size,
                 SpriteImage& out, std::string& error);

}  // namespace engine
