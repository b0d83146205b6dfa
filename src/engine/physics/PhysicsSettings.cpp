/*
 * Turns a JSON settings document into a PhysicsSettings value, starting from the defaults and
 * overwriting only what parses. Loading from disk ends in the same parser as a document passed in
 * directly. Layer names are registered before the collision pairs are read, because a pair may
 * name its layers, so those two blocks must keep their order. Bad entries are logged and skipped
 * one by one.
 */
#include "engine/physics/PhysicsSettings.hpp"

#include <fstream>
#include <vector>

#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"

namespace engine {
namespace {

// Takes a layer number or a layer name; -1 means no such layer.
int LayerFromJson(const Json& j) {
    if (j.is_number_integer()) {
        int layer = j.get<int>();
        return layer >= 0 && layer < Layers::kCount ? layer : -1;
    }
    if (j.is_string()) {
        return Layers::NameToLayer(j.get<std::string>());
    }
    return -1;
}

}  // namespace

// Both masks change together because LayersCollide reads only the first layer's mask: ignoring 3
// and 5 clears bit 5 of mask 3 and bit 3 of mask 5. Out-of-range layers are dropped before they
// can index the array or shift.
void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
        return;
    }
    if (ignore) {
        collisionMasks[a] &= ~(1u << b);
        collisionMasks[b] &= ~(1u << a);
    } else {
        collisionMasks[a] |= 1u << b;
        collisionMasks[b] |= 1u << a;
    }
}

PhysicsSettings PhysicsSettings::FromJson(const Json& doc, const std::string& where) {
    PhysicsSettings s;
    JsonFieldReader r(doc, where);
    std::vector<float> gravity;
    r.Read("gravity", gravity);
    if (gravity.size() == 2) {
        s.gravity = {gravity[0], gravity[1]};
    } else if (doc.contains("gravity")) {
        Log::Error("Field of the wrong type: " + where + ".gravity");
    }
    // Box2D's own defaults are 8 and 3; a few hundred would already stall every step.
    r.ReadInRange("velocityIterations", s.velocityIterations, 1, 100);
    r.ReadInRange("positionIterations", s.positionIterations, 1, 100);
    r.Read("queriesHitTriggers", s.queriesHitTriggers);
    if (!doc.is_object()) {
        return s;
    }
    if (auto it = doc.find("layers"); it != doc.end() && it->is_object()) {
        for (const auto& [key, name] : it->items()) {
            int layer = -1;
            try {
                // A key that is not a number throws and leaves -1, which the range check below
                // reports.
                layer = std::stoi(key);
            } catch (const std::exception&) {
            }
            if (layer < 0 || layer >= Layers::kCount || !name.is_string()) {
                Log::Error(where + ": bad layer entry " + key);
                continue;
            }
            Layers::SetName(layer, name.get<std::string>());
        }
    }
    if (auto it = doc.find("ignoreCollisions"); it != doc.end() && it->is_array()) {
        for (const Json& pair : *it) {
            int a = pair.is_array() && pair.size() == 2 ? LayerFromJson(pair[0]) : -1;
            int b = pair.is_array() && pair.size() == 2 ? LayerFromJson(pair[1]) : -1;
            if (a < 0 || b < 0) {
                Log::Error(where + ": unknown layer pair " + pair.dump());
                continue;
            }
            s.IgnoreLayerCollision(a, b);
        }
    }
    return s;
}

PhysicsSettings PhysicsSettings::LoadIfPresent(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code, a failed lookup counts as absent instead of throwing.
    if (!std::filesystem::exists(file, ec)) {
        return {};
    }
    std::ifstream in(file);
    // No exceptions, comments allowed: malformed text comes back as a discarded value.
    Json doc = Json::parse(in, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("physics.json is not a JSON object: " + file.string());
        return {};
    }
    return FromJson(doc, file.string());
}

}  // namespace engine
