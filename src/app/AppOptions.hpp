// The command line of the blockfield executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/platform/DesktopJavaRuntime.hpp"

// The version of this build: the project's CMake version, with the commit in a checkout.
const char* AppVersion();

struct AppOptions {
    bool headless = false;
    long frames = -1;
    uint64_t seed = 1;
    std::optional<double> fixedDt;
    std::filesystem::path dataDir;
    // The data directory when --data-dir names one, else DefaultLogDir().
    std::filesystem::path logDir;
    std::filesystem::path assetsDir;
    // A file on disk, else a path under the assets folder.
    std::string scene = "scenes/Main.json";
    AdsPolicy ads = AdsPolicy::Complete;
    std::filesystem::path script;
    std::filesystem::path screenshot;
    long screenshotFrame = 1;
    bool listBackups = false;
    std::string restoreBackup;
    // The window's, or the headless screen's, size in pixels.
    int width = 1280;
    int height = 720;
    // A language code chosen on the command line (kept, as a choice in the settings is).
    std::string language;
    // "level" or "sandbox": the autoplayer plays instead of the player's devices.
    std::string autoplay;
    // Seconds of game time every autoplayer decision waits before it reaches the controls.
    float autoplayReaction = 0.0f;
};

// Parses argv. Returns an exit code to stop with (0 after --help, 2 for a bad command line)
// or nullopt to run. CI=true in the environment makes every run headless.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);

// $XDG_DATA_HOME/blockfield when it is an absolute path, else ~/.local/share/blockfield.
std::filesystem::path DefaultDataDir();
// $XDG_STATE_HOME/blockfield when it is an absolute path, else ~/.local/state/blockfield.
std::filesystem::path DefaultLogDir();
// The installed assets, found from the running executable by the install folders the build
// was configured with (../share/blockfield from bin/, ../share/games/blockfield from games/),
// whatever the working directory; else (a binary in its build tree) the checkout's assets.
std::filesystem::path DefaultAssetsDir();
