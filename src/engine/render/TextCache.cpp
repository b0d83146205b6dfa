/*
 * Turns strings into textures and reuses them through a least-recently-used cache. Get builds a
 * byte key from the text and its style and looks it up in entries_; on a miss it renders with a
 * font from Font and may evict the key at the back of ages_. Both containers hold the same keys,
 * and an entry keeps the iterator of its list node, so they must change together. SetRenderer has
 * to supply a renderer before Get gives textures.
 */
#include "engine/render/TextCache.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/SdlColor.hpp"

namespace engine {
namespace {

template <class T>
void AppendBytes(std::string& key, T value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

std::unique_ptr<TextCache> TextCache::Create(std::filesystem::path font, size_t capacity,
                                             const std::string& language, std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    FontFace face{std::move(font)};
    std::error_code ec;
    if (!std::filesystem::exists(face.file, ec)) {
        std::optional<FontFace> installed = FindFontFor(language);
        if (!installed) {
            const std::string glyphs =
                language.starts_with("zh") ? "Chinese glyphs" : "glyphs for " + language;
            error = "the font " + face.file.string() + " is missing and no installed font has " +
                    glyphs +
                    ": install fonts-wqy-microhei (or any Chinese font), or name a font file in "
                    "settings/render.json or BLOCKFIELD_FONT";
            // No cache exists yet whose destructor would balance TTF_Init, so this path does it
            // itself.
            TTF_Quit();
            return nullptr;
        }
        Log::Info("the font " + face.file.string() + " is missing; using " +
                  installed->file.string());
        face = std::move(*installed);
    }
    // From here the cache's destructor calls TTF_Quit. A capacity of at least 1 means that
    // eviction in Get finds a key to drop.
    std::unique_ptr<TextCache> cache(new TextCache(std::move(face), std::max<size_t>(1, capacity)));
    // Opening one size proves that the file is usable; the font stays in fonts_ for later calls.
    if (!cache->Font(16)) {
        error = "cannot open the font " + cache->font_.file.string() + " (" + TTF_GetError() +
                "); the default font " + RenderSettings::kDefaultFont +
                " comes with the package fonts-wqy-microhei, another one can be named in "
                "settings/render.json or BLOCKFIELD_FONT";
        return nullptr;
    }
    return cache;
}

TextCache::TextCache(FontFace font, size_t capacity)
    : font_(std::move(font)), capacity_(capacity) {}

TextCache::~TextCache() {
    Clear();
    for (auto& [size, font] : fonts_) {
        TTF_CloseFont(font);
    }
    // Fonts have to be closed before SDL_ttf shuts down, so this comes last.
    TTF_Quit();
}

void TextCache::Clear() {
    for (auto& [key, entry] : entries_) {
        if (entry.text.texture) {
            SDL_DestroyTexture(entry.text.texture);
        }
    }
    entries_.clear();
    ages_.clear();
}

// Call this while the old renderer still exists: Clear destroys its textures, and SDL frees them
// along with their renderer.
void TextCache::SetRenderer(SDL_Renderer* renderer) {
    if (renderer != renderer_) {
        Clear();
        renderer_ = renderer;
    }
}

TTF_Font* TextCache::Font(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFontIndex(font_.file.string().c_str(), pixelSize, font_.index);
    // A failed open is not stored, so the next call for this size tries again.
    if (font) {
        fonts_.emplace(pixelSize, font);
    }
    return font;
}

TextTexture TextCache::Get(std::string_view text, int pixelSize, Color color, int wrapWidth,
                           TextAlign align) {
    if (text.empty() || pixelSize <= 0 || !renderer_) {
        return {};
    }
    SDL_Color c = ToSdlColor(color);
    // The key buffer is reused, so a hit allocates nothing.
    key_.assign(text);
    // What follows the text has a fixed length, so different requests cannot run together into one
    // key. Negative wrap widths count as 0 and share its entry.
    key_.push_back('\0');
    AppendBytes(key_, pixelSize);
    AppendBytes(key_, c);
    AppendBytes(key_, std::max(0, wrapWidth));
    AppendBytes(key_, align);
    if (auto it = entries_.find(key_); it != entries_.end()) {
        // Splicing moves the node to the front without copying the key, and the iterator stored in
        // the entry stays valid.
        ages_.splice(ages_.begin(), ages_, it->second.age);
        return it->second.text;
    }

    TextTexture made;
    if (TTF_Font* font = Font(pixelSize)) {
        // Alignment is state of the font, which all requests of this size share, so it is set
        // before each rendering.
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        // A string_view need not end in a zero, but the C call needs one.
        std::string zeroEnded(text);
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
            font, zeroEnded.c_str(), c, static_cast<Uint32>(std::max(0, wrapWidth)));
        if (surface) {
            made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            made.width = surface->w;
            made.height = surface->h;
            SDL_FreeSurface(surface);
        }
        if (made.texture) {
            SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        } else {
            Log::Error("cannot render the text '" + zeroEnded + "': " + SDL_GetError());
            made = {};
        }
    }
    ++renderCount_;

    // Failed renderings are stored too, as empty textures, so they are not retried while cached.
    // With capacity 2, using A, B, A and then C drops B. Eviction destroys the texture, so a
    // TextTexture returned earlier for that key must no longer be drawn.
    if (entries_.size() >= capacity_) {
        auto oldest = entries_.find(ages_.back());
        if (oldest->second.text.texture) {
            SDL_DestroyTexture(oldest->second.text.texture);
        }
        entries_.erase(oldest);
        ages_.pop_back();
    }
    ages_.push_front(key_);
    entries_.emplace(key_, Entry{made, ages_.begin()});
    return made;
}

}  // namespace engine
