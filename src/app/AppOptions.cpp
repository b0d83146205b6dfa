#include "app/AppOptions.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "blockfield";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "blockfield";
    }
    return std::filesystem::current_path() / "blockfield-data";
}

std::filesystem::path DefaultAssetsDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            exe.parent_path().parent_path() / "share" / "blockfield" / "assets";
        if (std::filesystem::exists(installed / "catalog.json", ec)) {
            return installed;
        }
    }
    return BLOCKFIELD_SOURCE_ASSETS;
}

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App app{"Blockfield - a side-view block-building survival game."};
    app.footer(
        "Without --headless the game opens a window. Headless runs use a fixed frame time\n"
        "(1/60 s unless --fixed-dt says otherwise) and the --seed, so they replay exactly;\n"
        "leaving the run (after --frames) quits the game as a phone would, saving progress.");
    std::string ads = "complete";
    std::string dataDir;
    std::string assetsDir;
    app.add_flag("--headless", out.headless, "Run without a display");
    app.add_option("--frames", out.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", out.seed, "Seed of the random generator (default 1)");
    app.add_option("--fixed-dt", out.fixedDt, "Fixed frame time in seconds")
        ->check(CLI::Range(0.0001, 1.0));
    app.add_option("--data-dir", dataDir,
                   "Folder of the preference store, blockfield.log and analytics.jsonl "
                   "(default $XDG_DATA_HOME/blockfield)");
    app.add_option("--assets", assetsDir, "Folder of the game's assets");
    app.add_option("--scene", out.scene,
                   "Scene document to open, under the assets folder (default scenes/Main.json)");
    app.add_option("--ads", ads,
                   "How the stand-in SDK answers advertisements: complete (the success message "
                   "arrives on the next frame), fail (only failure/close messages), manual "
                   "(nothing until a script sends a message)")
        ->check(CLI::IsMember({"complete", "fail", "manual"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    DesktopJavaRuntime::ParsePolicy(ads, out.ads);
    out.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    out.assetsDir = assetsDir.empty() ? DefaultAssetsDir() : std::filesystem::path(assetsDir);
    return std::nullopt;
}
