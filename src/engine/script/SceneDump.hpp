// The scene tree as a JSON document, for scripted checks and for looking at a layout:
//   {"frame": N, "objects": [node...]}, a node being
//   {"name", "active", "layer" (its name, else its number), "position" (world x, y, z),
//    "localPosition", "scale" (local), "rotation" (local degrees),
//    "components": [{"type", "enabled", serialized fields...}], "children": [node...]}.
// Components are listed by their registered names with the fields they serialize (the same
// list that documents read), so each new component shows up with no work here; unregistered
// components are left out. Member order is fixed and floats print in their shortest form, so
// two dumps of the same state are byte for byte equal.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Json.hpp"

namespace engine {

class Scene;

Json DumpScene(const Scene& scene, long frame);
// False, with the reason, when the file cannot be written.
bool WriteSceneDump(const Scene& scene, long frame, const std::filesystem::path& file,
                    std::string& error);

}  // namespace engine
