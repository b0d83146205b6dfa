// The command line of the blockfield executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/platform/DesktopJavaRuntime.hpp"

struct AppOptions {
    bool headless = false;
    long frames = -1;
    uint64_t seed = 1;
    std::optional<double> fixedDt;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::string scene = "scenes/Main.json";
    AdsPolicy ads = AdsPolicy::Complete;
};

// Parses argv. Returns an exit code to stop with (0 after --help) or nullopt to run.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);

// $XDG_DATA_HOME/blockfield, else ~/.local/share/blockfield.
std::filesystem::path DefaultDataDir();
// The assets beside the executable's install, else the source tree's.
std::filesystem::path DefaultAssetsDir();
