/*
 * Turns the JSON render settings into a RenderSettings value and looks layers up by name.
 * LoadIfPresent reads the file and hands a parsed object to FromJson, which overwrites the
 * defaults field by field; a file that holds no JSON object is logged and leaves the defaults. The
 * environment's font is applied last, so it wins over the file's.
 */
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"

namespace engine {

int RenderSettings::SortingLayerIndex(std::string_view name) const {
    // With layers Back, Default, Front, the name Front gives 2 and an unlisted Haze gives 1, the
    // place of Default.
    int fallback = 0;
    for (size_t i = 0; i < sortingLayers.size(); ++i) {
        if (sortingLayers[i] == name) {
            return static_cast<int>(i);
        }
        if (sortingLayers[i] == "Default") {
            fallback = static_cast<int>(i);
        }
    }
    return fallback;
}

bool RenderSettings::IsCachedLayer(std::string_view name) const {
    return std::find(cachedLayers.begin(), cachedLayers.end(), name) != cachedLayers.end();
}

RenderSettings RenderSettings::FromJson(const Json& doc, const std::string& where) {
    RenderSettings s;
    JsonFieldReader r(doc, where);
    if (!doc.is_object()) {
        return s;
    }
    if (auto it = doc.find("sortingLayers"); it != doc.end() && it->is_array()) {
        s.sortingLayers.clear();
        for (const Json& name : *it) {
            if (name.is_string()) {
                s.sortingLayers.push_back(name.get<std::string>());
            } else {
                Log::Error(where + ": a sorting layer is not a name: " + name.dump());
            }
        }
        // SortingLayerIndex falls back on this layer. A list of Ground, Sky becomes Default,
        // Ground, Sky, which moves Ground from 0 to 1; an empty array ends as Default alone.
        if (std::find(s.sortingLayers.begin(), s.sortingLayers.end(), "Default") ==
            s.sortingLayers.end()) {
            s.sortingLayers.insert(s.sortingLayers.begin(), "Default");
        }
    }
    if (auto it = doc.find("cachedLayers"); it != doc.end() && it->is_array()) {
        for (const Json& name : *it) {
            if (name.is_string()) {
                s.cachedLayers.push_back(name.get<std::string>());
            } else {
                Log::Error(where + ": a cached layer is not a name: " + name.dump());
            }
        }
    }
    std::string font = s.font.string();
    r.Read("font", font);
    s.font = font;
    r.ReadInRange("textCacheSize", s.textCacheSize, 1, 1 << 16);
    if (auto it = doc.find("icon"); it != doc.end()) {
        std::string error;
        if (!IconLayout::FromJson(*it, s.icon, error)) {
            Log::Error("render.json: " + error);
        }
    }
    return s;
}

RenderSettings RenderSettings::LoadIfPresent(const std::filesystem::path& file) {
    RenderSettings s;
    std::string text;
    if (ReadTextFile(file, text)) {
        // Parsing without exceptions: malformed text gives a discarded value, which is not an
        // object and so ends in the error branch.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_object()) {
            s = FromJson(doc, file.string());
        } else {
            Log::Error("render.json is not a JSON object: " + file.string());
        }
    }
    // An empty variable counts as unset.
    if (const char* font = std::getenv("BLOCKFIELD_FONT"); font && *font) {
        s.font = font;
    }
    return s;
}

}  // namespace engine
