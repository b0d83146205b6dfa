// Project render settings, read once at start-up from <assets>/settings/render.json: the
// sorting layers back to front, which of them are drawn through cached chunk pictures, the
// font of all text, how many rendered strings are kept and
// how the application's icon is laid out.
// The font path can be overridden by the BLOCKFIELD_FONT environment variable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/render/AppIcon.hpp"

namespace engine {

struct RenderSettings {
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // Back to front; "Default" is always present (added in front of the others if missing).
    std::vector<std::string> sortingLayers{"Default"};
    // Layers of things that seldom change (the world's blocks): each chunk of them is drawn
    // once into a picture of its own and that picture is copied while nothing in it changes.
    std::vector<std::string> cachedLayers;
    std::filesystem::path font = kDefaultFont;
    int textCacheSize = 256;
    IconLayout icon;

    // Position of the layer in the list; unknown names sort as "Default".
    int SortingLayerIndex(std::string_view name) const;
    bool IsCachedLayer(std::string_view name) const;

    // A setting of the wrong type keeps its default, logged with `where` (the file).
    static RenderSettings FromJson(const Json& doc,
                                   const std::string& where = "settings/render.json");
    // The defaults when the file does not exist; the environment override applies either way.
    static RenderSettings LoadIfPresent(const std::filesystem::path& file);
};

}  // namespace engine
