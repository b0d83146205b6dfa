/*
 * Turns the command line and a few environment variables into an AppOptions, or into an exit code
 * that stops the program. ParseAppOptions writes plain options straight into the struct, holds
 * others as text, then checks combinations the parser cannot express and last fills in defaults
 * that depend on other answers. The folder functions supply those defaults from the environment
 * and the executable's place on disk, and they only compute paths: no folder is created here.
 */
#include "app/AppOptions.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "BuildVersion.hpp"
#include "engine/script/Script.hpp"

const char* AppVersion() {
    return BLOCKFIELD_VERSION;
}

namespace {

// The game's folder under an XDG base directory: $<variable>, else ~/<homeFallback>. A relative
// path is no base directory (the XDG rules say to ignore it): it would move with the working
// folder.
std::filesystem::path XdgFolder(const char* variable, const char* homeFallback) {
    // A variable that is set but empty also fails this test, since an empty path is not absolute,
    // and falls through to HOME.
    if (const char* xdg = std::getenv(variable); xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "blockfield";
    }
    // An empty HOME counts as unset: joined to the fallback it would give the relative path
    // .local/share/blockfield.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / homeFallback / "blockfield";
    }
    // The last resort ignores homeFallback, so with neither variable usable the data and log
    // folders are the same one.
    return std::filesystem::current_path() / "blockfield-data";
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path DefaultLogDir() {
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path DefaultAssetsDir() {
    std::error_code ec;
    // The error_code overloads keep a failed lookup from throwing; it leads to the source assets
    // at the end instead. With ../share/blockfield as the configured step, /usr/bin/blockfield
    // gives /usr/share/blockfield once lexically_normal has folded the "..".
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            (exe.parent_path() / BLOCKFIELD_ASSETS_FROM_EXECUTABLE).lexically_normal();
        // The catalog marks a real assets folder, so a directory that merely has the right name is
        // passed over. An error while looking counts as not found.
        if (std::filesystem::exists(installed / "catalog.json", ec)) {
            return installed;
        }
    }
    // A binary run from its build tree reads the checkout's assets.
    return BLOCKFIELD_SOURCE_ASSETS;
}

// The browser build reads the page's few arguments instead (PageOptions.cpp).
#ifndef __EMSCRIPTEN__
#include <CLI/CLI.hpp>

namespace {

// A range check alone lets "nan" through: every comparison with NaN is false.
const CLI::Validator kFiniteNumber(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // Three refusals: nothing numeric at the start ("abc"), text left over after the number
        // ("0.5s"), and values that are not finite, which covers "inf", "nan" and an overflow such
        // as "1e999".
        if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) {
            return "not a finite number: " + text;
        }
        // An empty string is how a CLI11 validator accepts a value; other text becomes the error
        // message.
        return {};
    },
    "FINITE");

// "WxH" with both sides whole numbers from 1 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    unsigned w = 0;
    unsigned h = 0;
    char x = 0;
    char rest = 0;
    // The fourth conversion is there to fail: "1280x720" fills three fields, while "1280x720p"
    // fills four and "1280x" only two, so a count of exactly three means that nothing follows the
    // height.
    if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) {
        return false;
    }
    // %u accepts a minus sign and wraps the value, so "-1x720" arrives as a huge width and is
    // stopped by the upper bound.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) {
        return false;
    }
    // Written only after both sides pass, so a refused text leaves the caller's size as it was;
    // 16384 fits an int easily.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Only the exact values "true" and "1" count; "TRUE" or "yes" leaves the run as the command line
// asked.
bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci && (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

}  // namespace

// Expects `out` to hold its defaults on entry, because an option that is not given leaves its
// member alone. After a returned exit code `out` may be partly filled and is not meant to be used.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App app{"Blockfield - a side-view block-building survival game."};
    app.footer(
        "Without --headless the game opens a window; with CI=true in the environment every\n"
        "run is headless and nothing needs a display or a terminal. Headless runs use a fixed\n"
        "frame time (1/60 s unless --fixed-dt says otherwise) and the --seed, so they replay\n"
        "exactly; leaving the run (after --frames, a script's quit or its end) quits the game\n"
        "as a phone would, saving progress; so does SIGINT, SIGTERM or SIGHUP.\n\n" +
        std::string(engine::ScriptLanguageSummary()) +
        "\nExit status: 0 on a normal end; 2 for a bad command line, an unreadable scene or\n"
        "script, a script error, a failed screenshot, a damaged item table, no usable font\n"
        "or a window asked for with no display to show it on; 3 when an\n"
        "expect-log fails; 4 when another instance is using the data directory; 5 when the\n"
        "data or log folder belongs to another user or others may write in it, and when the\n"
        "autoplayer lost; 128 + N after signal N (progress saved).");
    app.set_version_flag("--version", std::string("blockfield ") + AppVersion(),
                         "Print the version and exit");
    // Raw texts that need converting, or whose emptiness selects a default after parsing. CLI11
    // keeps references to them, so they must outlive the parse call.
    std::string ads;
    std::string dataDir;
    std::string assetsDir;
    std::string script;
    std::string screenshot;
    std::string size;
    app.add_flag("--headless", out.headless, "Run without a display");
    // Negative counts are refused, which reserves the default of -1 for "no --frames given"; the
    // screenshot check below relies on that.
    app.add_option("--frames", out.frames, "Stop after N frames")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--size", size,
                   "Size of the window, or of the headless screen, in pixels (default 1280x720)")
        ->type_name("WxH");
    app.add_option("--lang", out.language,
                   "Language of the interface, kept for later runs: zh (Chinese) or en "
                   "(English); without it the saved choice, or on the first start the system's "
                   "locale")
        ->type_name("CODE");
    app.add_option("--seed", out.seed, "Seed of the random generator (default 1)")->type_name("N");
    app.add_option("--fixed-dt", out.fixedDt, "Fixed frame time in seconds")
        ->type_name("S")
        ->check(kFiniteNumber)
        ->check(CLI::Range(0.0001, 1.0));
    // The option is kept so that its count can tell an empty name from no option at all; the
    // string alone looks the same in both cases.
    auto* dataDirOption =
        app.add_option("--data-dir", dataDir,
                       "Folder of the preference store, analytics.jsonl and blockfield.log "
                       "(default $XDG_DATA_HOME/blockfield, with the log in "
                       "$XDG_STATE_HOME/blockfield); one game at a time per folder")
            ->type_name("DIR");
    app.add_flag("--list-backups", out.listBackups,
                 "List the save backups kept in the data directory, then exit");
    auto* restoreOption =
        app.add_option("--restore-backup", out.restoreBackup,
                       "Put a save backup back in place of its record (a NAME from --list-backups; "
                       "a record's name, UserDatas or MapData, brings back its newest backup), "
                       "keeping the record it replaces as a backup; then exit")
            ->type_name("NAME");
    app.add_option("--assets", assetsDir,
                   "Folder of the game's assets (default " BLOCKFIELD_ASSETS_FROM_EXECUTABLE
                   " from the installed executable's folder, else the source tree's assets)")
        ->type_name("DIR");
    app.add_option("--scene", out.scene,
                   "Scene or template document to open: a file on disk (absolute, or relative "
                   "to the working directory), else a path under the assets folder (default "
                   "scenes/Main.json)")
        ->type_name("FILE");
    // No default is set here, as it depends on whether the run is headless, which is settled only
    // after parsing.
    app.add_option("--ads", ads,
                   "How the stand-in SDK answers advertisements: complete (the success message "
                   "arrives on the next frame; the default when headless), fail (only "
                   "failure/close messages), manual (nothing until a script sends a message), "
                   "visible (a simulated advertisement fills the window: watch it to the end "
                   "for the reward or close it; the default in a window)")
        ->type_name("POLICY")
        ->check(CLI::IsMember({"complete", "fail", "manual", "visible"}));
    app.add_option("--script", script,
                   "Drive input and checks from a script file (language below); a headless run "
                   "ends when the script ends")
        ->type_name("FILE");
    // get_option throws for a name not yet registered, so --script has to be added before this.
    auto* autoplay =
        app.add_option("--autoplay", out.autoplay,
                       "Let the autoplayer play from the main menu, through the same controls as "
                       "a player: level (the level the record stands at, until its won or lost "
                       "panel; exit 0 on a win, 5 on a loss) or sandbox (a new world until day "
                       "2, 7:00, exit 0, or death, exit 5)")
            ->type_name("MODE")
            ->check(CLI::IsMember({"level", "sandbox"}))
            ->excludes(app.get_option("--script"));
    app.add_option("--autoplay-reaction", out.autoplayReaction,
                   "Delay every autoplayer decision by S seconds of game time, and move each "
                   "jump and tap by up to S/2 either way (default 0)")
        ->type_name("S")
        ->check(kFiniteNumber)
        ->check(CLI::Range(0.0, 2.0))
        ->needs(autoplay);
    auto* shot = app.add_option("--screenshot", screenshot,
                                "Write a PNG of frame --frame to FILE; without --frames the run "
                                "ends there")
                     ->type_name("FILE");
    app.add_option("--frame", out.screenshotFrame, "Frame number of --screenshot (default 1)")
        ->type_name("N")
        ->check(CLI::PositiveNumber)
        ->needs(shot);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version through the same exception as errors, with code 0.
        // exit() prints the fitting text, and the library's various error codes are folded into
        // the documented 2.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (dataDirOption->count() > 0 && dataDir.empty()) {
        // An empty name would quietly fall back to the player's real folder.
        std::fprintf(stderr, "blockfield: --data-dir needs a folder name, not an empty one\n");
        return 2;
    }
    // An empty name would leave out.restoreBackup at its default, as if no restore had been asked
    // for.
    if (restoreOption->count() > 0 && out.restoreBackup.empty()) {
        std::fprintf(stderr,
                     "blockfield: --restore-backup needs a backup's name (see --list-backups)\n");
        return 2;
    }
    // A picture of a frame the run never reaches would not be written. With --frames 10, frame 10
    // passes and 11 is refused; with --frames 0 even the default frame 1 is refused.
    if (!screenshot.empty() && out.frames >= 0 && out.screenshotFrame > out.frames) {
        std::fprintf(stderr, "blockfield: --frame %ld is after the last frame (--frames %ld)\n",
                     out.screenshotFrame, out.frames);
        return 2;
    }
    if (!size.empty() && !ParseSize(size, out.width, out.height)) {
        std::fprintf(stderr, "blockfield: --size %s is not WIDTHxHEIGHT (1 to 16384 each)\n",
                     size.c_str());
        return 2;
    }
    // Must precede the advertisement default, which reads the final value. CI can only switch
    // headless on, never off.
    out.headless = out.headless || RunningInCi();
    if (ads.empty()) {
        // Nobody watches an advertisement for the autoplayer.
        ads = out.headless || !out.autoplay.empty() ? "complete" : "visible";
    }
    // By now the text is one of the four policy names, either let through by the IsMember check or
    // chosen just above.
    DesktopJavaRuntime::ParsePolicy(ads, out.ads);
    out.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    // Naming a data folder moves the log there too, so --data-dir /tmp/a leaves the default log
    // folder out of use.
    out.logDir = dataDir.empty() ? DefaultLogDir() : out.dataDir;
    out.assetsDir = assetsDir.empty() ? DefaultAssetsDir() : std::filesystem::path(assetsDir);
    out.script = script;
    out.screenshot = screenshot;
    return std::nullopt;
}

#endif
