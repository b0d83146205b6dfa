// The engine the benchmarks measure: the game's real assets and components, a scratch data
// directory, no log file and no log echo, so only the measured work costs time.
#pragma once

#include <filesystem>

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"

inline engine::EngineOptions BenchEngineOptions() {
    engine::Log::SetEchoToStderr(false);
    RegisterAllComponents();
    engine::EngineOptions o;
    o.assetsDir = BLOCKFIELD_SOURCE_ASSETS;
    o.dataDir = std::filesystem::temp_directory_path() / "blockfield-bench";
    o.logToFile = false;
    return o;
}
