// When and how a sandbox game reaches the disk, through the real executable: a closed terminal
// saves as a quit does, a revived world is stored before play goes on, a store that another
// program holds neither stalls a frame (the game logs every frame that takes too long), nor a
// game begun while it holds the store, nor loses the saves, and the saves fit on a disk with
// little more room than the store itself.
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "game/ui/UI_StoreNotice.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"
#include "support/SceneDump.hpp"

using engine::Json;
using engine::PreferenceStore;
using namespace game_process;

namespace {

constexpr const char* kSaved = "Sandbox world and user data saved together";
constexpr const char* kSlowFrame = "Slow frame";
// A new world from the menu of a fresh data folder, its first tips put away.
const std::string kNewWorld =
    "wait 30\ntap SandBoxButton\nwait 120\n"
    "tap Main/Canvas/UI_GameProcessing/SandBoxTipsButton\nwait 10\n";
const std::string kPressP = "key down p\nwait 1\nkey up p\n";

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The longest of the frames the log reports as too long, in milliseconds (0: none).
int LongestFrameMs(const std::string& log) {
    int longest = 0;
    const std::string head = std::string(kSlowFrame) + ": 第 ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        size_t ms = log.find(" took ", at + head.size());
        if (ms != std::string::npos) {
            longest = std::max(longest, std::atoi(log.c_str() + ms + std::strlen(" took ")));
        }
    }
    return longest;
}

// Whether the store notice is showing in the dump `file`.
bool NoticeShows(const std::filesystem::path& file) {
    const Json dump = scene_dump::Read(file);
    const Json* notice =
        dump.is_object() ? scene_dump::FindObject(dump["objects"], "UI_StoreNotice") : nullptr;
    if (!notice) {
        return false;
    }
    for (const Json& component : (*notice)["components"]) {
        if (component["type"] == "UI_StoreNotice") {
            return component.value("isOpening", false);
        }
    }
    return false;
}

// The block count of the last save the log reports.
std::string LastSavedBlocks(const std::string& log) {
    const std::string head = std::string(kSaved) + ": blocks ";
    size_t at = log.rfind(head);
    if (at == std::string::npos) {
        return "";
    }
    at += head.size();
    return log.substr(at, log.find(' ', at) - at);
}

class SaveMomentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dir = MakeTempDir("moments");
        data = dir / "data";
        store = data / "prefs.sqlite3";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void WriteScript(const std::string& script) { std::ofstream(dir / "play.txt") << script; }
    // Plays `script` (with `args`) on the store of an earlier session, which another program
    // holds in a write transaction from before the start to the end; the language given on
    // the command line is saved at once, so the store's wait begins at the start.
    Result PlayWhileHeldFromTheStart(const std::string& script, const std::string& args) {
        WriteScript("wait 10\nquit\n");
        EXPECT_EQ(RunExecutable(dir, "--data-dir data --script play.txt").status, 0);
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        WriteScript(script);
        Result r = RunExecutable(dir, "--data-dir data --lang en " + args + " --script play.txt");
        sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return r;
    }
    Json Stored(const std::string& key) {
        PreferenceStore s(store);
        EXPECT_TRUE(s.troubles().empty()) << "the store the game left is not sound";
        return Json::parse(s.GetString(key, "null"));
    }

    std::filesystem::path dir, data, store;
};

}  // namespace

TEST_F(SaveMomentsTest, HangUpAndInterruptSaveThePausedSandboxAsAQuitDoes) {
    for (int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove_all(data);
        std::filesystem::remove(dir / "err.txt");
        WriteScript(kNewWorld + "tap-world 1 0\nwait 5\ntap PauseButton\nwait 100000\n");
        Running game(dir, {"--data-dir", "data", "--script", "play.txt"}, dir / "err.txt");
        ASSERT_TRUE(WaitForLines(dir / "err.txt", kSaved, 1));
        game.Signal(signal);
        EXPECT_EQ(game.Wait(), 128 + signal);
        const std::string log = ReadAll(dir / "err.txt");
        const size_t at = log.find("Signal " + std::to_string(signal));
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(CountOf(log.substr(at), kSaved), 1u) << log;
        EXPECT_EQ(std::to_string(Stored("MapData")["blockIDs"].size()),
                  LastSavedBlocks(log.substr(at)));
    }
}

TEST_F(SaveMomentsTest, ARevivedWorldIsInTheStoreBeforePlayGoesOn) {
    // Seed 3's first hostile kills a player who stands still about 30 seconds in; the video
    // revives it, and the process is killed a moment later, as a phone may kill an app.
    WriteScript(kNewWorld +
                "wait-seconds 33\n"
                "tap Main/Canvas/UI_Rebirth/Board/RebirthButton\nwait 20\n"
                "dump reborn.json\nwait 100000\n");
    Running game(dir, {"--data-dir", "data", "--seed", "3", "--script", "play.txt"},
                 dir / "err.txt");
    for (int i = 0; i < 1200 && !std::filesystem::exists(dir / "reborn.json"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(dir / "reborn.json")) << ReadAll(dir / "err.txt");
    // The revive's save is committed by the store's worker a few milliseconds after play
    // resumes; headless play can reach the dump sooner on a loaded machine. Nothing but the
    // revive saves after the new world's first write, so a game that does not save there still
    // finds no world below.
    WaitForLines(dir / "err.txt", kSaved, 2);
    game.Signal(SIGKILL);
    game.Wait();
    const Json world = Stored("MapData");
    ASSERT_TRUE(world.is_object()) << ReadAll(dir / "err.txt");
    EXPECT_GT(world["blockIDs"].size(), 1000u);
    // The next start offers the world again.
    WriteScript(
        "wait 30\nexpect-log 初始化UI: UI_Menu\ntap LoadSandBoxButton\nwait 60\n"
        "expect-log Sandbox world and user data saved together\nquit\n");
    Result again = RunExecutable(dir, "--data-dir data --script play.txt");
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(SaveMomentsTest, AStoreHeldByAnotherProgramStallsNoFrameAndTheSavesLandLater) {
    // Saves with P while the test holds the store's write lock, then a pause that lasts.
    std::string script = kNewWorld + "tap PauseButton\nwait 2000\n";
    for (int i = 0; i < 3; ++i) {
        script += kPressP + "wait 300\n";
    }
    WriteScript(script + "wait 100000\n");
    Running game(dir, {"--data-dir", "data", "--script", "play.txt"}, dir / "err.txt");
    ASSERT_TRUE(WaitForLines(dir / "err.txt", kSaved, 1));
    const size_t heldFrom = ReadAll(dir / "err.txt").size();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string told =
        "Save notice: " + UI_StoreNotice::Message(engine::StoreTroubleKind::Delayed);
    EXPECT_TRUE(WaitForLines(dir / "err.txt", "保存用户数据", 3));
    EXPECT_TRUE(WaitForLines(dir / "err.txt", told, 1));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The waiting saves go in as one once the store is free.
    EXPECT_TRUE(WaitForLines(dir / "err.txt", kSaved, 2));

    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 128 + SIGTERM);
    const std::string log = ReadAll(dir / "err.txt");
    const std::string held = log.substr(heldFrom);
    EXPECT_EQ(CountOf(held, kSlowFrame), 0u) << held;
    EXPECT_EQ(CountOf(held, told), 1u) << held;
    EXPECT_EQ(CountOf(held, "Preference store write failed"), 0u) << held;
    EXPECT_EQ(std::to_string(Stored("MapData")["blockIDs"].size()), LastSavedBlocks(log));
}

TEST_F(SaveMomentsTest, AGameBegunWhileAnotherProgramHoldsTheStoreWaitsForNoSave) {
    // A new world is begun while the language saved at the start waits for the held store.
    Result r = PlayWhileHeldFromTheStart(kNewWorld + "wait 30\nquit\n", "");
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the quit waits for the held store (and gives its saves up, told). Loading and
    // making the world take frames of their own in this build: the wait was the quit's
    // patience, seconds long.
    EXPECT_LT(LongestFrameMs(r.err), 2000) << r.err;
    EXPECT_NE(r.err.find("Preference store write failed: Language"), std::string::npos) << r.err;
}

TEST_F(SaveMomentsTest, AStoreNoticeToldWhileAnAdvertisementOrAPauseHidesThePlayIsThereAfter) {
    // The player is told of the held store on the menu. An advertisement before the new world
    // covers the screen for longer than the notice shows; then a long pause; then play.
    Result r = PlayWhileHeldFromTheStart(
        "wait 30\ntap SandBoxButton\nwait 1\nsdk onInterstitialShow\nwait 20000\n"
        "sdk onInterstitialClose\nwait 120\ndump after-ad.json\n"
        "tap Main/Canvas/UI_GameProcessing/SandBoxTipsButton\nwait 10\n"
        "tap PauseButton\nwait 2000\ntap Main/Canvas/UI_GamePause/Board/ContinueButton\n"
        "wait 10\ndump after-pause.json\nwait 400\ndump played.json\nquit\n",
        "--ads manual");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string told =
        "Save notice: " + UI_StoreNotice::Message(engine::StoreTroubleKind::Delayed);
    ASSERT_NE(r.err.find(told), std::string::npos) << r.err;
    EXPECT_TRUE(NoticeShows(dir / "after-ad.json"));
    EXPECT_TRUE(NoticeShows(dir / "after-pause.json"));
    // Six seconds of play later it has gone.
    EXPECT_FALSE(NoticeShows(dir / "played.json"));
}

TEST_F(SaveMomentsTest, SavesFitOnADiskWithLittleMoreRoomThanTheStore) {
    // A file system of a megabyte: the store of a default world takes about a quarter of it, a
    // save's text about a seventh; a write-ahead log left to grow to its usual checkpoint would
    // need four.
    std::filesystem::create_directories(data);
    if (geteuid() != 0 || mount("tmpfs", data.c_str(), "tmpfs", 0, "size=1m,mode=0700") != 0) {
        GTEST_SKIP() << "making a small file system needs root";
    }
    struct Unmount {
        std::filesystem::path at;
        ~Unmount() { umount(at.c_str()); }
    } unmount{data};
    std::string script = kNewWorld;
    for (int i = 0; i < 8; ++i) {
        script += "tap-world " + std::to_string(i % 3 - 1) + " " + std::to_string(-(i / 3)) +
                  "\nwait 5\n" + kPressP + "wait 30\n";
    }
    WriteScript(script + "quit\n");
    Result r = RunExecutable(dir, "--data-dir data --script play.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(CountOf(r.err, "Preference store write failed"), 0u) << r.err;
    EXPECT_GE(CountOf(r.err, kSaved), 9u) << r.err;
    EXPECT_EQ(std::to_string(Stored("MapData")["blockIDs"].size()), LastSavedBlocks(r.err));
}
