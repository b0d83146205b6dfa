// Project physics settings: gravity, solver iterations, whether queries see triggers, the names
// of the game's layers and the layer collision matrix. Read once when the engine starts, from
// <assets>/settings/physics.json; the defaults are plain Box2D/editor defaults, the game's file
// holds the tuned values.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"
#include "engine/scene/Layers.hpp"

namespace engine {

struct PhysicsSettings {
    Vector2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    // Queries and ray casts report trigger colliders too.
    bool queriesHitTriggers = true;
    // collisionMasks[a] bit b: layers a and b collide. Everything collides by default.
    std::array<uint32_t, Layers::kCount> collisionMasks;

    PhysicsSettings() { collisionMasks.fill(~0u); }

    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersCollide(int a, int b) const { return (collisionMasks[a & 31] >> (b & 31)) & 1u; }

    // Reads a settings document. Layer names it gives are applied to Layers right away, so the
    // matrix may refer to them. Unknown layers are logged and skipped; a setting of the wrong
    // type keeps its default, logged with `where` (the file).
    static PhysicsSettings FromJson(const Json& doc,
                                    const std::string& where = "settings/physics.json");
    // The defaults when the file does not exist.
    static PhysicsSettings LoadIfPresent(const std::filesystem::path& file);
};

}  // namespace engine
