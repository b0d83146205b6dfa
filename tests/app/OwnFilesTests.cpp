// The game writes only its own files, in folders that are the player's own: links planted
// under its file names are never written through, whatever they point to, and a folder that
// another user owns or may write in is refused before anything is made in it.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

using namespace game_process;

namespace {

class OwnFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = MakeTempDir("own"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

const char* kSaveAndQuit =
    "wait 10\ntap SandBoxButton\nwait 120\nkey down p\nwait 1\nkey up p\n"
    "wait 5\nscreenshot shot.png\nquit\n";

}  // namespace

TEST_F(OwnFilesTest, LinksUnderTheGamesFileNamesAreNeverWrittenThrough) {
    const char* names[] = {".blockfield-write-probe", "blockfield.log",       "analytics.jsonl",
                           "blockfield.lock",         "prefs.sqlite3-wal",    "prefs.sqlite3-shm",
                           "prefs.sqlite3-journal",   "prefs.sqlite3.healing"};
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "elsewhere");
    const std::string precious = "the player's other file\n";
    for (const char* name : names) {
        std::filesystem::path target = dir / "elsewhere" / name;
        std::ofstream(target) << precious;
        std::filesystem::create_symlink(target, dir / "data" / name);
    }
    std::ofstream(dir / "play.txt") << kSaveAndQuit;
    Result r = RunExecutable(dir, "--data-dir data --script play.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadAll(dir / "elsewhere" / name), precious);
    }
    EXPECT_NE(r.err.find("blockfield.log is a symbolic link"), std::string::npos) << r.err;
    // The game still played and saved.
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
    EXPECT_NE(r.err.find("Sandbox world and user data saved together"), std::string::npos) << r.err;
}

TEST_F(OwnFilesTest, FilesAndFoldersTheGameMakesFollowTheUmaskAndShutOthersOut) {
    std::ofstream(dir / "play.txt") << kSaveAndQuit;
    // A umask that would let everyone write, and one that shuts the group out.
    for (const char* umask : {"000", "027"}) {
        SCOPED_TRACE(umask);
        std::filesystem::remove_all(dir / "data");
        Result r = RunExecutable(dir, "--data-dir data/game --script play.txt",
                                 std::string("umask ") + umask + ";");
        ASSERT_EQ(r.status, 0) << r.err;
        mode_t mask = static_cast<mode_t>(std::stoi(umask, nullptr, 8));
        for (const char* name : {"data", "data/game"}) {
            struct stat st {};
            ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & (S_IWGRP | S_IWOTH), 0u) << name;
        }
        for (const char* name :
             {"prefs.sqlite3", "blockfield.log", "analytics.jsonl", "blockfield.lock"}) {
            struct stat st {};
            ASSERT_EQ(stat((dir / "data/game" / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & mask, 0u) << name;
        }
        // Made once, used again: the next start is not refused.
        EXPECT_EQ(RunExecutable(dir, "--data-dir data/game --frames 5").status, 0);
    }
}

TEST_F(OwnFilesTest, AFolderAnotherUserOwnsOrMayWriteInIsRefusedAndLeftUntouched) {
    struct Case {
        const char* name;
        // Sets the folder up; false when this machine cannot (the case is skipped).
        std::function<bool(const std::filesystem::path&)> make;
        const char* said;
        bool refused;
    };
    auto mode = [](mode_t m) {
        return [m](const std::filesystem::path& f) { return chmod(f.c_str(), m) == 0; };
    };
    const Case cases[] = {
        {"writable by everyone", mode(0777), "can be written by every user", true},
        {"writable by everyone, sticky as /tmp", mode(01777), "can be written by every user", true},
        {"owned by another user",
         [](const auto& f) { return geteuid() == 0 && chown(f.c_str(), 65534, 65534) == 0; },
         "belongs to", true},
        {"writable by a shared group",
         [](const auto& f) {
             const group* users = getgrnam("users");
             return users && getegid() != users->gr_gid &&
                    chown(f.c_str(), geteuid(), users->gr_gid) == 0 && chmod(f.c_str(), 0775) == 0;
         },
         "can be written by its group", true},
        {"the player's own, closed to others", mode(0700), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path data = dir / "data";
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        if (!c.make(data)) {
            std::printf("skipped on this machine: %s\n", c.name);
            continue;
        }
        Result r = RunExecutable(dir, "--data-dir data --frames 5");
        if (!c.refused) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find(std::string("the data folder ") + data.filename().string()),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("chmod go-w"), std::string::npos) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(data));
        // The listing of backups touches the folder no more than a game does.
        EXPECT_EQ(RunExecutable(dir, "--data-dir data --list-backups").status, 5);
        EXPECT_TRUE(std::filesystem::is_empty(data));
    }
    // The log folder of a run without --data-dir is held to the same rule.
    std::filesystem::create_directories(dir / "state" / "blockfield");
    chmod((dir / "state" / "blockfield").c_str(), 0777);
    Result r = RunExecutable(dir, "--frames 5",
                             "XDG_DATA_HOME='" + (dir / "share").string() + "' XDG_STATE_HOME='" +
                                 (dir / "state").string() + "'");
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("the log folder"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "share" / "blockfield"));
}
