/*
 * Turns sprite text and PNG files into SpriteImage records of packed RGBA bytes. LoadArtFolder
 * gathers the files, sorts them and hands each to LoadPng or ParseSpriteText, which append to the
 * same list; it then checks the new names for repeats. The text parser works line by line, and a
 * sprite is closed by the next header or the end of the text. Failures return false with a message
 * that names the place, and what was appended before them stays in the list.
 */
#include "engine/render/SpriteArt.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>

#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/FloatText.hpp"

namespace engine {
namespace {

// The '\r' goes too, so files with CRLF line ends read the same. The result points into the
// caller's text, as do the views from Words.
std::string_view Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t b = s.find_first_not_of(" \t", i);
        if (b == std::string_view::npos) {
            break;
        }
        size_t e = s.find_first_of(" \t", b);
        if (e == std::string_view::npos) {
            e = s.size();
        }
        out.push_back(s.substr(b, e - b));
        i = e;
    }
    return out;
}

// "#4c9a2a" or "4c9a2aff" (the '#' is optional, alpha defaults to opaque).
std::optional<std::array<uint8_t, 4>> ParseHexColour(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') {
        hex.remove_prefix(1);
    }
    if (hex.size() != 6 && hex.size() != 8) {
        return std::nullopt;
    }
    std::array<uint8_t, 4> rgba{0, 0, 0, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, value, 16);
        // from_chars stops without an error at a bad second digit, so the end pointer is checked
        // too; '4g' would otherwise pass as 4. A good '4c9a2a' gives 76, 154, 42 and keeps alpha
        // 255.
        if (ec != std::errc() || ptr != hex.data() + 2 * i + 2) {
            return std::nullopt;
        }
        rgba[i] = static_cast<uint8_t>(value);
    }
    return rgba;
}

std::optional<float> ParseNumber(std::string_view s) {
    float value = 0.0f;
    if (!ParseFloat(s, value)) {
        return std::nullopt;
    }
    return value;
}

// section_ decides how a line that is no header is read. The palette and the line count are never
// reset, so each text needs a parser of its own, and the references it holds must outlive it.
class SpriteTextParser {
  public:
    SpriteTextParser(const std::string& fileName, std::vector<SpriteImage>& out, std::string& error)
        : fileName_(fileName), out_(out), error_(error) {}

    bool Parse(std::string_view text) {
        size_t pos = 0;
        // With <= a text that ends in a newline yields one more, empty line, which Line ignores;
        // an empty text passes the same way.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            ++line_;
            if (!Line(Trim(text.substr(pos, end - pos)))) {
                return false;
            }
            pos = end + 1;
        }
        return Finish();
    }

  private:
    enum class Section { None, Palette, Sprite };

    bool Fail(const std::string& message) {
        error_ = fileName_ + ":" + std::to_string(line_) + ": " + message;
        return false;
    }

    bool Line(std::string_view line) {
        // This holds inside a sprite as well: a blank line does not end it, and a line starting
        // with '#' is never a row or a palette entry.
        if (line.empty() || line.front() == '#') {
            return true;
        }
        std::vector<std::string_view> words = Words(line);
        // The trimmed line is not empty here, so there is at least one word.
        if (words[0] == "palette") {
            if (words.size() != 1) {
                return Fail("'palette' stands alone on its line");
            }
            if (!Finish()) {
                return false;
            }
            section_ = Section::Palette;
            // Only the record of repeats is cleared. Colours of earlier blocks stay usable and may
            // be given anew, which affects later sprites only, since finished pixels hold colours,
            // not characters.
            definedInBlock_.clear();
            return true;
        }
        if (words[0] == "sprite") {
            return BeginSprite(words);
        }
        switch (section_) {
            case Section::Palette:
                return PaletteEntry(words, line);
            case Section::Sprite:
                return Row(line);
            case Section::None:
                break;
        }
        return Fail("expected 'palette' or 'sprite NAME', found '" + std::string(line) + "'");
    }

    bool PaletteEntry(const std::vector<std::string_view>& words, std::string_view line) {
        // Each byte of a row is one pixel, so a character that takes several bytes in UTF-8 is
        // refused.
        if (words.size() != 2 || words[0].size() != 1) {
            return Fail("bad palette entry '" + std::string(line) +
                        "' (expected a character and a colour, such as 'g #4c9a2a')");
        }
        char c = words[0][0];
        if (c == '.') {
            return Fail("'.' is always transparent and cannot be given a colour");
        }
        auto rgba = ParseHexColour(words[1]);
        if (!rgba) {
            return Fail("bad colour '" + std::string(words[1]) +
                        "' (expected #RRGGBB or #RRGGBBAA)");
        }
        if (definedInBlock_.find(c) != std::string::npos) {
            return Fail(std::string("palette character '") + c + "' is given twice");
        }
        definedInBlock_.push_back(c);
        palette_[static_cast<unsigned char>(c)] = *rgba;
        return true;
    }

    bool BeginSprite(const std::vector<std::string_view>& words) {
        // Has to come before current_ is replaced, or the previous sprite would be lost.
        if (!Finish()) {
            return false;
        }
        if (words.size() != 2 && !(words.size() == 5 && words[2] == "pivot")) {
            return Fail("expected 'sprite NAME' or 'sprite NAME pivot X Y'");
        }
        current_ = SpriteImage{};
        current_.name = std::string(words[1]);
        // Kept for messages raised when line_ has moved on: a sprite without rows, or a name
        // defined twice.
        current_.origin = fileName_ + ":" + std::to_string(line_);
        pivot_.reset();
        if (words.size() == 5) {
            auto x = ParseNumber(words[3]);
            auto y = ParseNumber(words[4]);
            if (!x || !y) {
                return Fail("bad pivot of sprite '" + current_.name + "'");
            }
            pivot_ = Vector2{*x, *y};
        }
        section_ = Section::Sprite;
        return true;
    }

    bool Row(std::string_view row) {
        if (row.find_first_of(" \t") != std::string_view::npos) {
            return Fail("a row of sprite '" + current_.name + "' holds a blank");
        }
        int width = static_cast<int>(row.size());
        // A height of 0 marks the first row, which sets the width for the rest.
        if (current_.height > 0 && width != current_.width) {
            return Fail("row " + std::to_string(current_.height + 1) + " of sprite '" +
                        current_.name + "' is " + std::to_string(width) +
                        " pixels wide, the first row " + std::to_string(current_.width));
        }
        current_.width = width;
        for (char c : row) {
            std::array<uint8_t, 4> rgba{0, 0, 0, 0};
            if (c != '.') {
                auto it = palette_.find(static_cast<unsigned char>(c));
                if (it == palette_.end()) {
                    return Fail(std::string("'") + c + "' in sprite '" + current_.name +
                                "' is not in the palette");
                }
                rgba = it->second;
            }
            // Four bytes per pixel in the order of the text, so a row of 3 characters adds 12.
            current_.pixels.insert(current_.pixels.end(), rgba.begin(), rgba.end());
        }
        ++current_.height;
        return true;
    }

    // Closes the sprite being read, if any.
    bool Finish() {
        // Both headers and the end of the text call this, so it has to succeed when no sprite is
        // open.
        if (section_ != Section::Sprite) {
            return true;
        }
        section_ = Section::None;
        if (current_.height == 0) {
            error_ = current_.origin + ": sprite '" + current_.name + "' has no rows";
            return false;
        }
        // Without a given pivot the centre is taken, in pixels: 3 by 5 gives 1.5 and 2.5.
        current_.pivot = pivot_.value_or(Vector2{static_cast<float>(current_.width) * 0.5f,
                                                 static_cast<float>(current_.height) * 0.5f});
        // current_ is not usable after the move; BeginSprite assigns a new one before the next row
        // arrives.
        out_.push_back(std::move(current_));
        return true;
    }

    const std::string& fileName_;
    std::vector<SpriteImage>& out_;
    std::string& error_;
    int line_ = 0;
    Section section_ = Section::None;
    std::map<unsigned char, std::array<uint8_t, 4>> palette_;
    std::string definedInBlock_;
    SpriteImage current_;
    std::optional<Vector2> pivot_;
};

bool LoadPng(const std::filesystem::path& file, const std::string& shownName,
             std::vector<SpriteImage>& out, std::string& error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        error = shownName + ": cannot read the image (" + IMG_GetError() + ")";
        return false;
    }
    // RGBA32 means the bytes r, g, b, a in memory on any machine, the order the text parser writes
    // too.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = shownName + ": cannot convert the image (" + SDL_GetError() + ")";
        return false;
    }
    SpriteImage image;
    // The folder is not part of the name, so equal file names in two subfolders clash in
    // LoadArtFolder's check.
    image.name = file.stem().string();
    image.width = rgba->w;
    image.height = rgba->h;
    image.pivot = {static_cast<float>(rgba->w) * 0.5f, static_cast<float>(rgba->h) * 0.5f};
    image.origin = shownName;
    image.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because the surface's pitch may exceed w * 4, while the image has no
        // gaps.
        std::copy_n(src + static_cast<ptrdiff_t>(y) * rgba->pitch, rgba->w * 4,
                    image.pixels.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    out.push_back(std::move(image));
    return true;
}

}  // namespace

// Each call starts with an empty palette, so colours do not carry from one file to the next.
bool ParseSpriteText(std::string_view text, const std::string& fileName,
                     std::vector<SpriteImage>& out, std::string& error) {
    return SpriteTextParser(fileName, out, error).Parse(text);
}

bool LoadArtFolder(const std::filesystem::path& folder, std::vector<SpriteImage>& out,
                   std::string& error) {
    std::error_code ec;
    // A missing folder is not an error; it adds no sprites.
    if (!std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".sprites" || ext == ".png")) {
            files.push_back(entry.path());
        }
    }
    if (ec) {
        error = "cannot list the art folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting fixes the order of the sprites and which definition
    // a message names first.
    std::sort(files.begin(), files.end());
    size_t first = out.size();
    for (const auto& file : files) {
        // Taken from the parent, so messages keep the folder's own name: for data/art, the file
        // data/art/ui/a.png shows as art/ui/a.png.
        std::string shownName = std::filesystem::relative(file, folder.parent_path()).string();
        if (file.extension() == ".png") {
            if (!LoadPng(file, shownName, out, error)) {
                return false;
            }
            continue;
        }
        std::string text;
        if (!ReadTextFile(file, text)) {
            error = "cannot read " + shownName;
            return false;
        }
        if (!ParseSpriteText(text, shownName, out, error)) {
            return false;
        }
    }
    // The views and pointers into `out` stay valid because nothing is added from here on. Sprites
    // that `out` held before this call are not compared.
    std::map<std::string_view, const SpriteImage*> byName;
    for (size_t i = first; i < out.size(); ++i) {
        auto [it, fresh] = byName.emplace(out[i].name, &out[i]);
        if (!fresh) {
            error = "sprite '" + out[i].name + "' is defined twice: at " + it->second->origin +
                    " and at " + out[i].origin;
            return false;
        }
    }
    return true;
}

}  // namespace engine
