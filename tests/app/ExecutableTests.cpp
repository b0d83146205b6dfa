// Runs the real blockfield executable headless, as CI does, and checks its exit statuses,
// messages and outputs.
#include <SDL_image.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "BuildVersion.hpp"
#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

namespace {

struct RunResult {
    int status = -1;
    std::string err;
    std::string out;
};

// A file that cannot be opened reads as an empty string. A search for a wanted text then fails as
// it should, but a check that a text is absent passes, so such a check needs another beside it
// that proves the file was written.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test a temporary folder that is the working directory of its runs. The folder lasts
// for the whole test, so a second run finds the data directory, preferences and dumps of the
// first, while out.txt and err.txt are overwritten by each run.
class ExecutableTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempDir("exe"); }
    void TearDown() override {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before a run reads it.
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Runs from the temporary folder, with its own data directory and no terminal input.
    RunResult Run(const std::string& args) { return RunWith("", "--data-dir data " + args); }
    // The same with `environment` (NAME=value ...) before the command and no --data-dir.
    RunResult RunWith(const std::string& environment, const std::string& args) {
        // The cd happens in the shell that std::system starts, so the test process keeps its own
        // working directory. The assignments in `environment` reach only the game; a value holding
        // a space or another shell character has to come quoted by the caller.
        std::string cmd = "cd '" + dir.string() + "' && " + environment +
                          " CI=true '" BLOCKFIELD_EXECUTABLE "' --headless " + args +
                          " </dev/null >out.txt 2>err.txt";
        int raw = std::system(cmd.c_str());
        RunResult r;
        // The shell reports a killed game as 128 plus the signal's number, and the second branch
        // gives the same number when the shell itself was the process killed: SIGSEGV (11) reads
        // as 139 either way.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        r.err = ReadAll(dir / "err.txt");
        r.out = ReadAll(dir / "out.txt");
        return r;
    }
    // Each script goes into play.txt, replacing the one before, which is why the expected messages
    // name play.txt and a line.
    RunResult RunScript(const std::string& script, const std::string& args = "") {
        Write("play.txt", script);
        return Run("--script play.txt " + args);
    }

    std::filesystem::path dir;
};

}  // namespace

TEST_F(ExecutableTest, ExpectLogPassesWith0AndFailsWith3NamingTheLine) {
    RunResult ok = RunScript("wait 5\nexpect-log 所有服务异步加载完成\n");
    EXPECT_EQ(ok.status, 0) << ok.err;

    RunResult bad = RunScript("wait 5\n# nothing logs this\nexpect-log 从未出现的文字\nwait 1000\n",
                              "--frames 100");
    EXPECT_EQ(bad.status, 3) << bad.err;
    EXPECT_NE(bad.err.find("play.txt:3: expect-log"), std::string::npos) << bad.err;
}

TEST_F(ExecutableTest, AScriptSavedWithAByteOrderMarkRuns) {
    // Neither the mark before the first command nor the carriage returns may become part of a
    // command or of the expected text. The escape \xBF ends at the w because w is no hexadecimal
    // digit; a script beginning with dump would need the literal split there.
    RunResult r = RunScript("\xEF\xBB\xBFwait 5\r\nexpect-log 所有服务异步加载完成\r\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ExecutableTest, ADamagedSavedWorldIsMendedKeptAsideAndPlayedFromTheMenu) {
    // A floor, a coordinate no float holds and a pile of blocks in one cell.
    std::string blocks;
    // Grows in step with `blocks`, one id for each position. Every entry ends in a comma, and the
    // last block and the last id, added below, close both lists at 2018 entries.
    std::string ids;
    for (int x = -8; x <= 8; ++x) {
        blocks += R"({"x": )" + std::to_string(x) + R"(, "y": -1, "z": 0},)";
        ids += "1,";
    }
    // These take the indices 17 to 2016, after the 17 floor blocks at 0 to 16. The block with the
    // impossible coordinate is therefore block[2017], and one block of the pile stays while 1999
    // are dropped.
    for (int i = 0; i < 2000; ++i) {
        blocks += R"({"x": 2, "y": 0, "z": 0},)";
        ids += "4,";
    }
    // 1e39 is valid JSON and fits a double, but the largest float is about 3.4e38. One such number
    // sits in a monster's position and one in the last block's.
    const std::string stored = R"({"sandBoxTime": 300.0, "sandBoxDay": 1,
        "playerPosition": {"x": 0, "y": 1, "z": 0}, "playerRebirthPoint": {"x": 0, "y": 1, "z": 0},
        "monsterPositions": [{"x": 1e39, "y": 0, "z": 0}], "monsterTypes": ["Enemey_0"],
        "monsterHP": [5], "blockPositions": [)" +
                               blocks + R"({"x": 1e39, "y": -1, "z": 0}], "blockIDs": [)" + ids +
                               "1]}";
    std::filesystem::create_directories(dir / "data");
    // The store is a temporary, gone at the end of the statement, so the game opens the database
    // after the test has finished with it.
    engine::PreferenceStore(dir / "data" / "prefs.sqlite3").SetString("MapData", stored);
    // The repair is logged when the saved world is loaded, so the script first gives the menu time
    // to appear, taps the load button and waits again before it looks for the messages.
    RunResult r = RunScript(
        "wait 30\ntap LoadSandBoxButton\nwait 120\nscreenshot world.png\n"
        "expect-log Sandbox save repaired: dropped block[2017]\nexpect-log dropped 1999 extra "
        "blocks sharing a cell\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "world.png"));
    engine::PreferenceStore prefs(dir / "data" / "prefs.sqlite3");
    std::vector<std::string> backups = engine::StoreBackups::Of(prefs, "MapData");
    // One repair leaves one backup, holding the text exactly as it was stored, damage included; a
    // copy parsed and written anew would not compare equal.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(prefs.GetString(backups[0]), stored);
}

TEST_F(ExecutableTest, ScriptErrorsExitWith2NamingEachLine) {
    // Two faulty lines in one script: both must be reported by the same run, so reading goes on
    // after the first error.
    RunResult parse = RunScript("wait 1\nwiat 2\nkey down hyper\n");
    EXPECT_EQ(parse.status, 2);
    EXPECT_NE(parse.err.find("play.txt:2: unknown command 'wiat'"), std::string::npos) << parse.err;
    EXPECT_NE(parse.err.find("play.txt:3: unknown key 'hyper'"), std::string::npos) << parse.err;

    // Here the script itself is well formed and the fault shows only when the tap finds no such
    // object. It still counts as a script error, status 2, and not as a failed expectation, status
    // 3.
    RunResult run = RunScript("wait 2\ntap NoSuchButton\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("play.txt:2: tap: no object called 'NoSuchButton'"), std::string::npos)
        << run.err;
}

TEST_F(ExecutableTest, BadCommandLinesAndUnreadableFilesGiveAMessageAndStatus2) {
    // Opening a pipe for reading normally blocks until some program opens it for writing, so a
    // plain read of this script would hang the test. /dev/zero below is the opposite case: it
    // opens at once and never ends.
    Write("broken.json", "{\"name\": ");
    // A named pipe that no program ever opens to write.
    ASSERT_EQ(mkfifo((dir / "silent.fifo").c_str(), 0600), 0);
    struct Case {
        const char* args;
        const char* message;
    };
    // Each message is a fragment that names the option or file at fault, so the wording around it
    // can change freely. /dev/full can be opened but refuses every write, which tests a picture
    // that fails while being written and not while being opened.
    const Case cases[] = {
        {"--no-such-option", "--no-such-option"},
        {"--frames -3", "--frames"},
        {"--ads sometimes", "--ads"},
        {"--size 800", "--size 800 is not WIDTHxHEIGHT"},
        {"--lang xx", "--lang xx: no such language"},
        {"--size 0x600", "--size 0x600"},
        {"--size 800x600x2", "--size 800x600x2"},
        {"--frame 3", "--screenshot"},
        {"--screenshot a.png --frame 10 --frames 5", "--frame 10 is after the last frame"},
        {"--script missing.txt", "cannot read the script missing.txt"},
        {"--script .", "cannot read the script .: it is a folder"},
        {"--script /dev/zero", "cannot read the script /dev/zero: it is larger than"},
        {"--script silent.fifo", "cannot read the script silent.fifo: nothing arrived in"},
        {"--fixed-dt nan", "not a finite number: nan"},
        {"--fixed-dt inf", "not a finite number: inf"},
        {"--screenshot /dev/full", "cannot write /dev/full"},
        {"--scene missing.json", "cannot read the scene document missing.json"},
        {"--scene /nowhere/missing.json", "cannot read the scene document /nowhere/missing.json"},
        {"--scene broken.json", "broken.json is not a JSON object"},
        {"--assets /nowhere", "no game assets in /nowhere"},
        {"--autoplay levels", "--autoplay"},
        {"--autoplay-reaction 0.25", "--autoplay"},
        {"--autoplay level --autoplay-reaction -1", "--autoplay-reaction"},
        {"--autoplay level --script missing.txt", "excludes"},
    };
    for (const Case& c : cases) {
        std::string args = c.args;
        // One frame ends a run whose arguments were wrongly accepted, so the case fails on its
        // status instead of playing on. The search is for the plural: "--frame 3" gets the limit
        // added, while "--frame 10 --frames 5" keeps its own.
        RunResult r = Run(args.find("--frames") == std::string::npos ? args + " --frames 1" : args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        // Both streams are searched, so a case does not depend on which of them carries the
        // message.
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(ExecutableTest, SceneOpensFromDiskOrFromTheAssetsAndDumpsIt) {
    Write("small.json", R"({"name": "Small", "position": [1.5, 2, 0],
        "children": [{"name": "Leaf", "active": false, "position": [0.25, 0, 0]}]})");
    auto absolute = Write("other.json", R"({"name": "Other"})");
    struct Case {
        std::string scene;
        std::string rootName;
    };
    // Three ways to name a scene: relative to the working directory, as an absolute path, and as a
    // path inside the assets, which does not exist in the temporary folder.
    const Case cases[] = {
        {"small.json", "Small"},
        {absolute.string(), "Other"},
        {"templates/pool/BaseBlock.json", "BaseBlock"},
    };
    for (const Case& c : cases) {
        // Without this, a run that wrote no dump would be judged by the dump of the case before
        // it.
        std::filesystem::remove(dir / "dump.json");
        RunResult r = RunScript("wait 1\ndump dump.json\n", "--scene '" + c.scene + "'");
        ASSERT_EQ(r.status, 0) << c.scene << "\n" << r.err;
        // With exceptions turned off, a broken dump gives a discarded value, and the assertion
        // below can name the scene it came from.
        engine::Json dump = engine::Json::parse(ReadAll(dir / "dump.json"), nullptr, false);
        ASSERT_FALSE(dump.is_discarded()) << c.scene;
        EXPECT_EQ(dump["frame"], 1);
        ASSERT_FALSE(dump["objects"].empty());
        EXPECT_EQ(dump["objects"][0]["name"], c.rootName) << c.scene;
    }
    RunResult r = RunScript("dump dump.json\n", "--scene small.json");
    engine::Json leaf =
        engine::Json::parse(ReadAll(dir / "dump.json"))["objects"][0]["children"][0];
    EXPECT_EQ(leaf["name"], "Leaf");
    EXPECT_EQ(leaf["active"], false);
    // Positions in a dump are world positions: the parent's 1.5 and 2 plus the leaf's own 0.25 and
    // 0 give 1.75 and 2. The leaf is inactive, so this also shows that inactive objects are
    // dumped.
    EXPECT_EQ(leaf["position"], engine::Json::parse("[1.75, 2.0, 0.0]"));
}

TEST_F(ExecutableTest, HelpDocumentsEveryOptionAndScriptCommand) {
    RunResult help = Run("--help");
    EXPECT_EQ(help.status, 0);
    // The documentation is found beside the assets folder of the source tree, not through anything
    // the executable prints.
    std::string docs =
        ReadAll(std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." / "docs" / "scripting.md");
    for (const char* word :
         {"--version", "--headless", "--frames", "--seed", "--fixed-dt", "--data-dir", "--assets",
          "--scene", "--ads", "--script", "--screenshot", "--frame", "--size", "--lang",
          "--autoplay", "--autoplay-reaction"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    for (const char* word : {"--autoplay level", "--autoplay sandbox", "--autoplay-reaction S"}) {
        EXPECT_NE(docs.find(word), std::string::npos) << word << " in docs/scripting.md";
    }
    // The same spelling must stand in the help and in docs/scripting.md, so a command whose
    // arguments are renamed has to change in both places and in this list.
    for (const char* command :
         {"wait FRAMES", "wait-seconds S", "touch down|move|up ID X Y", "mouse down|up|move X Y",
          "key down|up NAME", "pad down|up|press BUTTON", "pad stick X Y", "tap NAME",
          "tap-world X Y", "sdk MESSAGE", "screenshot FILE", "dump FILE", "expect-log TEXT", "quit",
          "status 2", "status 3"}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
        EXPECT_NE(docs.find(command), std::string::npos) << command << " in docs/scripting.md";
    }
}

TEST_F(ExecutableTest, AHeadlessRunStartsTheGameAndLogsToTheDataDirectory) {
    RunResult r = Run("--frames 5");
    EXPECT_EQ(r.status, 0) << r.err;
    std::string log = ReadAll(dir / "data" / "blockfield.log");
    size_t note = log.find("[error] 该版本为纯净安卓");
    size_t first = log.find("初始化服务: BMSService");
    size_t last = log.find("初始化服务: UserDataService");
    size_t manager = log.find("初始化管理器: PoolManager");
    size_t done = log.find("[error] 所有服务异步加载完成");
    // npos is the largest size_t, so a missing middle line fails the comparison where it stands on
    // the left. `done` stands only on the right, where npos would pass as "later than everything",
    // and so needs its own check.
    ASSERT_NE(note, std::string::npos) << log;
    ASSERT_NE(done, std::string::npos) << log;
    EXPECT_LT(note, first);
    EXPECT_LT(first, last);
    EXPECT_LT(last, manager);
    EXPECT_LT(manager, done);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "prefs.sqlite3"));
}

TEST_F(ExecutableTest, VersionPrintsTheVersionOfTheBuild) {
    RunResult r = Run("--version");
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so any further line on standard output fails the test.
    EXPECT_EQ(r.out, "blockfield " BLOCKFIELD_VERSION "\n");
}

TEST_F(ExecutableTest, WithoutADataDirTheLogGoesToTheStateFolderAndMarksEachStart) {
    const std::string xdg = "XDG_DATA_HOME='" + (dir / "share").string() + "' XDG_STATE_HOME='" +
                            (dir / "state").string() + "'";
    // Both starts share the same folders, so the second must add to the log of the first; a log
    // begun afresh at each start would hold one marker.
    for (int run = 0; run < 2; ++run) {
        RunResult r = RunWith(xdg, "--frames 2");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string log = ReadAll(dir / "state" / "blockfield" / "blockfield.log");
    std::string marker = "[info] ==== blockfield " BLOCKFIELD_VERSION " starts ====";
    size_t first = log.find(marker);
    ASSERT_NE(first, std::string::npos) << log;
    // Only the end of the first line is compared, which leaves room for a prefix before the
    // marker.
    EXPECT_TRUE(log.substr(0, log.find('\n')).ends_with(marker)) << "the run's first line\n" << log;
    EXPECT_NE(log.find(marker, first + 1), std::string::npos) << "one marker a start\n" << log;
    // The two variables must not be mixed up: preferences belong under the data folder, the log
    // under the state folder and nowhere else.
    EXPECT_TRUE(std::filesystem::exists(dir / "share" / "blockfield" / "prefs.sqlite3"));
    EXPECT_FALSE(std::filesystem::exists(dir / "share" / "blockfield" / "blockfield.log"));
}

TEST_F(ExecutableTest, RelativeXdgFoldersAreIgnoredForTheHomesOwn) {
    // HOME points into the temporary folder, so the fallback never touches the folders of whoever
    // runs the tests. Taken literally, the relative values would create share and state in the
    // working directory, which is what the last two checks rule out.
    RunResult r =
        RunWith("HOME='" + (dir / "home").string() + "' XDG_DATA_HOME=share XDG_STATE_HOME=state",
                "--frames 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "home" / ".local" / "share" / "blockfield" /
                                        "prefs.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dir / "home" / ".local" / "state" / "blockfield" /
                                        "blockfield.log"));
    EXPECT_FALSE(std::filesystem::exists(dir / "share")) << "a folder of the working directory";
    EXPECT_FALSE(std::filesystem::exists(dir / "state"));
}

TEST_F(ExecutableTest, ALogFolderThatCannotBeMadeIsReportedAndTheGameStillRuns) {
    // A plain file in the place of a parent folder stops the folder from being made even when the
    // tests run as root, whom permission bits would not stop.
    Write("state", "a file where the state folder should be");
    RunResult r = RunWith("XDG_DATA_HOME='" + (dir / "share").string() + "' XDG_STATE_HOME='" +
                              (dir / "state").string() + "'",
                          "--frames 5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[error] cannot write the log file"), std::string::npos) << r.err;
    // With no log file to read, the proof that the services finished loading has to come from
    // standard error.
    EXPECT_NE(r.err.find("所有服务异步加载完成"), std::string::npos) << "the game went on\n"
                                                                     << r.err;
}

TEST_F(ExecutableTest, AMissingFontFileFallsBackToAnInstalledFontOfTheTextsElseSaysWhatToInstall) {
    const std::string missing = "BLOCKFIELD_FONT=/nonexistent/font.ttc";
    RunResult fallback = RunWith(missing, "--data-dir data --frames 2");
    EXPECT_EQ(fallback.status, 0) << fallback.err;
    // The expected text stops at the first slash because the font chosen depends on the machine;
    // an absolute path is all that can be asked for.
    EXPECT_NE(fallback.err.find("the font /nonexistent/font.ttc is missing; using /"),
              std::string::npos)
        << fallback.err;

    // A fontconfig that knows no font at all.
    std::filesystem::path noFonts = Write("no-fonts.conf", "<fontconfig></fontconfig>\n");
    // No frame limit here: the start has to end by itself because no font will do.
    RunResult none =
        RunWith(missing + " FONTCONFIG_FILE='" + noFonts.string() + "'", "--data-dir data");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no installed font has Chinese glyphs: install fonts-wqy-microhei"),
              std::string::npos)
        << none.err;

    // Only Latin fonts: enough for English texts, not for Chinese ones.
    std::filesystem::path latinOnly =
        Write("latin-only.conf",
              "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
              "<cachedir>" +
                  (dir / "font-cache").string() + "</cachedir></fontconfig>\n");
    // Only the DejaVu folder is listed, so the English run needs those fonts installed there. The
    // cache folder lies in the temporary directory too, which keeps this narrow font list out of
    // the user's own cache.
    const std::string latin = missing + " FONTCONFIG_FILE='" + latinOnly.string() + "'";
    RunResult chinese = RunWith(latin, "--data-dir data --lang zh --frames 2");
    EXPECT_EQ(chinese.status, 2) << chinese.err;
    RunResult english = RunWith(latin, "--data-dir data --lang en --frames 2");
    EXPECT_EQ(english.status, 0) << english.err;
    EXPECT_NE(english.err.find("missing; using /usr/share/fonts/truetype/dejavu/"),
              std::string::npos)
        << english.err;
}

// Builds its own command because RunWith would add CI=true and --headless. XDG_RUNTIME_DIR is
// redirected as well, since a Wayland client can find a default socket there even when
// WAYLAND_DISPLAY is unset.
TEST_F(ExecutableTest, AWindowedStartWithoutADisplayStopsAtOnceAndSaysWhy) {
    // As a start from a shell with no display: no CI, no driver chosen, nothing to reach.
    std::string cmd = "cd '" + dir.string() +
                      "' && env -u CI -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY "
                      "XDG_RUNTIME_DIR='" +
                      dir.string() +
                      "' '" BLOCKFIELD_EXECUTABLE
                      "' --data-dir data --frames 100000 </dev/null >out.txt 2>err.txt";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    // The frame limit in the command lets a game that did start finish with another status, so the
    // test fails instead of hanging.
    EXPECT_EQ(WEXITSTATUS(raw), 2) << "a game that ran unseen instead";
    std::string err = ReadAll(dir / "err.txt");
    EXPECT_NE(err.find("blockfield: no display to open a window on"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_NE(ReadAll(dir / "data" / "blockfield.log").find("[error] no display"),
              std::string::npos)
        << "the reason is in the log too";
    EXPECT_EQ(err.find("所有服务异步加载完成"), std::string::npos) << "the game never started";
}

TEST_F(ExecutableTest, ASecondWindowedStartBringsTheRunningWindowForwardAndSaysSo) {
    game_process::Running first(dir, {"--data-dir", "data"}, dir / "first.txt", true);
    // The second start must come after the first has finished loading; started together, the two
    // would race for the data directory and either could be the one refused.
    ASSERT_TRUE(game_process::WaitForLines(dir / "first.txt", "所有服务异步加载完成"));

    std::string cmd = "cd '" + dir.string() +
                      "' && env -u CI '" BLOCKFIELD_EXECUTABLE
                      "' --data-dir data </dev/null >out.txt 2>err.txt";
    int raw = std::system(cmd.c_str());
    // Status 4 is kept apart from 2, so a caller can tell "already running" from a start that
    // failed.
    EXPECT_EQ(game_process::StatusOf(raw), 4);
    std::string err = ReadAll(dir / "err.txt");
    EXPECT_NE(err.find("another blockfield is using the data directory data: its window comes "
                       "forward instead"),
              std::string::npos)
        << err;
    // The running game notices the second start in its own time, so its output is waited for
    // instead of being read once.
    EXPECT_TRUE(game_process::WaitForLines(dir / "first.txt", "the window comes forward"))
        << ReadAll(dir / "first.txt");
    EXPECT_NE(ReadAll(dir / "data" / "blockfield.log").find("[error] another blockfield"),
              std::string::npos)
        << "the refusal is in the log too";
    // The first game has no frame limit and would run on, so the test ends it by signal; SIGTERM
    // is 15, and the status is 143.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 128 + SIGTERM);
}

TEST_F(ExecutableTest, HeadlessScreenshotsShowTheSceneThroughItsCamera) {
    RunResult r = Run("--scene scenes/RenderDemo.json --screenshot shot.png --frame 3");
    ASSERT_EQ(r.status, 0) << r.err;
    SDL_Surface* loaded = IMG_Load((dir / "shot.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded picture has whatever pixel layout its file gave it. RGBA32 fixes the bytes in the
    // order red, green, blue, alpha on every platform, which the lambda below relies on.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 720);
    auto pixel = [&](int x, int y) {
        // Rows are stepped by pitch, their length in bytes, which may be more than the width times
        // 4.
        const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // The demo camera's sky is #87c2eb; the ground starts 72 px (one unit) below the middle.
    const std::array<int, 4> sky{0x87, 0xc2, 0xeb, 255};
    EXPECT_EQ(pixel(5, 5), sky);
    // The middle row is 360, so the ground begins at 432; row 504 lies another 72 pixels down,
    // well clear of that edge.
    EXPECT_NE(pixel(640, 504), sky);
    SDL_FreeSurface(shot);

    // --size sets the headless screen, and so the picture.
    RunResult phone = Run("--size 1170x540 --screenshot phone.png --frame 2");
    ASSERT_EQ(phone.status, 0) << phone.err;
    SDL_Surface* tall = IMG_Load((dir / "phone.png").c_str());
    ASSERT_NE(tall, nullptr) << IMG_GetError();
    EXPECT_EQ(tall->w, 1170);
    EXPECT_EQ(tall->h, 540);
    SDL_FreeSurface(tall);

    RunResult scripted = RunScript("wait 2\ntap-world 1 1\nscreenshot scripted.png\n",
                                   "--scene scenes/RenderDemo.json");
    EXPECT_EQ(scripted.status, 0) << scripted.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "scripted.png"));

    // A missing folder is not created for the picture: the command fails as a script error naming
    // its line.
    RunResult nowhere = RunScript("screenshot no/such/dir/a.png\n");
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("play.txt:1: screenshot: cannot write no/such/dir/a.png"),
              std::string::npos)
        << nowhere.err;
}

TEST_F(ExecutableTest, TheRenderDemoScriptShowsChineseTextAndButtonsOverTheWorld) {
    std::string script = std::string(BLOCKFIELD_SOURCE_ASSETS) + "/scripts/render-demo.txt";
    RunResult r = Run("--scene scenes/RenderDemo.json --script " + script);
    ASSERT_EQ(r.status, 0) << r.err;
    SDL_Surface* loaded = IMG_Load((dir / "render-demo.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The title's pale glyphs stand out of the sky in the top band.
    int glyphPixels = 0;
    // The band is 400 by 50 pixels, 20000 in all. The sky's red is 0x87, or 135, far under the
    // limit of 230, so plain sky is never counted, while the softer edges of the glyphs may fall
    // out too without harm.
    for (int y = 30; y < 80; ++y) {
        for (int x = 440; x < 840; ++x) {
            auto [red, green, blue] = pixel(x, y);
            glyphPixels += red > 230 && green > 225 && blue > 180 ? 1 : 0;
        }
    }
    EXPECT_GT(glyphPixels, 500);
    // The green start button sits over the stone, left of the screen's middle, its label
    // white inside it.
    auto [red, green, blue] = pixel(415, 615);
    // A lead of 30 over both other channels tells green from white or grey, where the three are
    // nearly equal, without fixing the button's exact shade.
    EXPECT_GT(green, red + 30);
    EXPECT_GT(green, blue + 30);
    SDL_FreeSurface(shot);

    engine::Json dump = engine::Json::parse(ReadAll(dir / "render-demo.json"));
    std::vector<std::string> texts;
    // Has to be a std::function because the lambda calls itself by name to walk the children,
    // which a variable declared auto could not do in its own initialiser.
    std::function<void(const engine::Json&)> collect = [&](const engine::Json& node) {
        for (const auto& c : node["components"]) {
            if (c["type"] == "Text") {
                texts.push_back(c["text"].get<std::string>());
            }
        }
        for (const auto& child : node["children"]) {
            collect(child);
        }
    };
    collect(dump["objects"][0]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "开始游戏"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "方块世界 · 演示场景"), texts.end());
}

TEST_F(ExecutableTest, AScriptTapClicksTheButtonUnderTheObjectsCentre) {
    Write("ui.json", R"({"name": "Canvas",
        "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
        "children": [{"template": "templates/ui/UI_TestPanel"}]})");
    // Nothing in this scene handles the use button's message, so its click shows in the log.
    const char* clicked = "expect-log Message has no receiver: Canvas/UI_TestPanel.OnUseClick\n";
    struct Case {
        const char* tap;
        int status;
    };
    // The label is addressed by its full path; it lies inside the button, so a tap on its centre
    // clicks the button as well. The title has no button beneath it, the message is never logged,
    // and the expectation fails with status 3.
    for (Case c :
         {Case{"UseButton", 0}, Case{"Canvas/UI_TestPanel/UseButton/Label", 0}, Case{"Title", 3}}) {
        RunResult r = RunScript(
            std::string("wait 1\ntap ") + c.tap + "\nwait 1\n" + clicked + "dump d.json\n",
            "--scene ui.json");
        EXPECT_EQ(r.status, c.status) << c.tap << "\n" << r.err;
    }
    // Every run of the loop uses the same scene and the same dump name, so it does not matter
    // which of them wrote the dump read here.
    engine::Json panel = engine::Json::parse(ReadAll(dir / "d.json"))["objects"][0]["children"][0];
    ASSERT_EQ(panel["name"], "UI_TestPanel");
    EXPECT_EQ(panel["components"][0]["type"], "RectTransform");
    EXPECT_EQ(panel["components"][0]["sizeDelta"], engine::Json::parse("[800.0, 600.0]"));
}

TEST_F(ExecutableTest, LangChoosesTheLanguageAndKeepsTheChoice) {
    RunResult english = RunScript("wait 3\ndump menu.json\n", "--lang en");
    ASSERT_EQ(english.status, 0) << english.err;
    // The quotes are part of the search, so the text must be a complete JSON string and not a
    // piece of a longer one.
    EXPECT_NE(ReadAll(dir / "menu.json").find("\"Play level\""), std::string::npos);
    // The next start, without the option, speaks English still.
    RunResult again = RunScript("wait 3\ndump again.json\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(ReadAll(dir / "again.json").find("\"Play level\""), std::string::npos);
    RunResult chinese = RunScript("wait 3\ndump zh.json\n", "--lang zh");
    ASSERT_EQ(chinese.status, 0) << chinese.err;
    EXPECT_NE(ReadAll(dir / "zh.json").find("\"开始关卡\""), std::string::npos);
}
