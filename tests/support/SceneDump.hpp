// Reading the scene dumps a play script writes (`dump FILE`, see docs/scripting.md).
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Json.hpp"
#include "support/GameProcess.hpp"

namespace scene_dump {

// The dump in `file`; a discarded value when it is missing or unreadable.
inline engine::Json Read(const std::filesystem::path& file) {
    return engine::Json::parse(game_process::ReadAll(file), nullptr, /*allow_exceptions=*/false);
}

// The first object named `name` among `objects` and their children, depth first.
inline const engine::Json* FindObject(const engine::Json& objects, const std::string& name) {
    for (const engine::Json& object : objects) {
        if (object["name"] == name) {
            return &object;
        }
        if (const engine::Json* found = FindObject(object["children"], name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace scene_dump
