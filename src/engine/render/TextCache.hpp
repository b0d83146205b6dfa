// Strings rendered by SDL_ttf, kept as textures of one renderer. A string is rendered once per
// (text, pixel size, colour, wrap width, line alignment) and then reused; the cache holds at
// most `capacity` textures and drops the one used longest ago. Fonts are opened once per size.
// The font file is checked when the cache is created: a missing file falls back to an installed
// font with Chinese glyphs, and without one the start stops with a message saying what to install.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.hpp"
#include "engine/render/SystemFont.hpp"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

class TextCache {
  public:
    // Null with a message naming the font (and the package that provides the default one) when
    // neither it nor an installed font for `language` (see FindFontFor) can be opened.
    static std::unique_ptr<TextCache> Create(std::filesystem::path font, size_t capacity,
                                             const std::string& language, std::string& error);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Textures made from now on belong to `renderer`; the ones made for the previous renderer
    // are dropped.
    void SetRenderer(SDL_Renderer* renderer);
    // The texture of the string; an empty texture for an empty string or a failed rendering.
    // `wrapWidth` > 0 breaks lines to fit that many pixels.
    TextTexture Get(std::string_view text, int pixelSize, Color color, int wrapWidth,
                    TextAlign align);

    size_t size() const { return entries_.size(); }
    size_t capacity() const { return capacity_; }
    // Strings rendered since the cache was made; the rest of the calls were hits.
    long renderCount() const { return renderCount_; }

  private:
    struct Entry {
        TextTexture text;
        std::list<std::string>::iterator age;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    TextCache(FontFace font, size_t capacity);
    TTF_Font* Font(int pixelSize);
    void Clear();

    FontFace font_;
    size_t capacity_;
    SDL_Renderer* renderer_ = nullptr;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> entries_;
    // Keys, most recently used first.
    std::list<std::string> ages_;
    std::string key_;
    long renderCount_ = 0;
};

}  // namespace engine
