/*
 * Builds the scene's JSON by walking down from each root object, one node per object, and writes
 * it out as text. DumpScene works wholly in memory; WriteSceneDump calls it and is the one that
 * touches the disk. The scene's template library is handed down the recursion unchanged, so all
 * components are serialized against the same one.
 */
#include "engine/script/SceneDump.hpp"

#include <cstdio>

#include "engine/core/OwnFiles.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Document.hpp"
#include "engine/scene/Layers.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {
namespace {

Json Vec3(Vector3 v) {
    return {FloatToJsonNumber(v.x), FloatToJsonNumber(v.y), FloatToJsonNumber(v.z)};
}

Json DumpNode(const GameObject& o, TemplateLibrary* library) {
    Json node;
    node["name"] = o.name();
    // Inactive objects are dumped too, with their children; this flag is what tells them apart.
    node["active"] = o.activeSelf();
    const std::string& layerName = Layers::LayerToName(o.layer());
    node["layer"] = layerName.empty() ? Json(o.layer()) : Json(layerName);
    node["position"] = Vec3(o.position());
    node["localPosition"] = Vec3(o.localPosition());
    node["scale"] = Vec3(o.localScale());
    node["rotation"] = FloatToJsonNumber(o.localRotation());
    Json comps = Json::array();
    for (const auto& c : o.components()) {
        const std::string& type = ComponentRegistry::Instance().NameOf(*c);
        if (type.empty() || !c->IsAlive()) {
            continue;
        }
        Json entry;
        entry["type"] = type;
        entry["enabled"] = c->enabled();
        Json fields = DocumentBuilder::SerializeFields(*c, nullptr, library);
        // Fields land in the same object as "type" and "enabled", so a field's serialized name
        // must differ from these two.
        for (auto& [key, value] : fields.items()) {
            entry[key] = std::move(value);
        }
        comps.push_back(std::move(entry));
    }
    node["components"] = std::move(comps);
    Json kids = Json::array();
    for (size_t i = 0; i < o.childCount(); ++i) {
        kids.push_back(DumpNode(*o.GetChild(i), library));
    }
    node["children"] = std::move(kids);
    return node;
}

}  // namespace

Json DumpScene(const Scene& scene, long frame) {
    Json objects = Json::array();
    for (const GameObject* top : scene.rootObjects()) {
        objects.push_back(DumpNode(*top, scene.templates()));
    }
    Json out;
    out["frame"] = frame;
    out["objects"] = std::move(objects);
    return out;
}

bool WriteSceneDump(const Scene& scene, long frame, const std::filesystem::path& file,
                    std::string& error) {
    std::FILE* out = CreateOwnFile(file);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    // Names and field texts may hold invalid UTF-8; the replace handler puts U+FFFD there, where
    // the default one would throw and leave the file open.
    std::string text =
        DumpScene(scene, frame).dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose comes first in the test so that the file is closed even after a short write. Buffered
    // bytes may reach the disk only here, so its result counts as much as fwrite's.
    if (std::fclose(out) != 0 || !written) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
