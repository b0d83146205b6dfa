// Plays a script as the game's input until it is done (or `maxFrames` have run); the script's
// failure message, or empty when it ran through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/script/ScriptInputSource.hpp"

inline std::string PlayScript(engine::Engine& eng, engine::ScriptHost& host,
                              const std::string& text, int maxFrames = 1200) {
    engine::Script script;
    std::vector<engine::ScriptError> errors;
    if (!engine::ParseScript(text, script, errors)) {
        return "the script does not parse";
    }
    auto source = std::make_unique<engine::ScriptInputSource>(eng, std::move(script), host);
    engine::ScriptInputSource* playing = source.get();
    eng.SetInputSource(std::move(source));
    for (int i = 0; i < maxFrames && !playing->done(); ++i) {
        eng.RunFrame();
    }
    if (playing->failure()) {
        return playing->failure()->message;
    }
    return playing->done() ? std::string() : "the script did not finish";
}
