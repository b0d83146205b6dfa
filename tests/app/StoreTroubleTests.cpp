// Damaged stores and records met by the real game, as a player meets them: each case ends with
// a game that starts, says on screen what was lost, keeps the original, and saves again. Then
// the moments of saving a sandbox game: world and record together, on P and on SIGTERM; one
// game per data directory; backups brought back from the command line.
#include <functional>
#include <optional>

#include "engine/core/Json.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "game/ui/UI_StoreNotice.hpp"
#include "support/DamagedStore.hpp"
#include "support/EngineFixture.hpp"
#include "support/GameProcess.hpp"

using engine::Json;
using engine::PreferenceStore;
using engine::StoreTroubleKind;
using namespace damaged_store;
using namespace game_process;

namespace {

constexpr const char* kSaved = "Sandbox world and user data saved together";

// A new sandbox world, then two rounds of taps on the blocks around the player: some break,
// and the player, standing in the hole, picks up what drops.
std::string NewWorldAndDig() {
    // The world stands still under the first tips; once they are tapped away the player
    // lands before digging.
    std::string s = "wait 10\ntap SandBoxButton\nwait 120\ntap-world 0 3\nwait 90\n";
    for (int round = 0; round < 2; ++round) {
        for (int x : {1, -1, 0, 2, -2}) {
            for (int y : {0, -1, -2}) {
                s += "tap-world " + std::to_string(x) + " " + std::to_string(y) + "\nwait 5\n";
            }
        }
    }
    return s;
}

// "blocks creatures items" of each combined save in a log.
std::vector<std::string> SavedPairs(const std::string& log) {
    std::vector<std::string> pairs;
    const std::string head = std::string(kSaved) + ": blocks ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        size_t start = at + head.size();
        std::string line = log.substr(start, log.find('\n', start) - start);
        int blocks = 0, creatures = 0, items = 0;
        std::sscanf(line.c_str(), "%d creatures %d items %d", &blocks, &creatures, &items);
        pairs.push_back(std::to_string(blocks) + " " + std::to_string(creatures) + " " +
                        std::to_string(items));
    }
    return pairs;
}

class StoreTroubleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One real sandbox game gives the world and record every case starts from.
        auto dir = MakeTempDir("seed");
        std::ofstream(dir / "play.txt") << NewWorldAndDig() << "quit\n";
        Result r = RunExecutable(dir, "--data-dir data --script play.txt");
        ASSERT_EQ(r.status, 0) << r.err;
        PreferenceStore store(dir / "data" / "prefs.sqlite3");
        Json user = Json::parse(store.GetString("UserDatas"));
        user["gold"] = 123;
        seedUser = new std::string(user.dump());
        seedWorld = new std::string(store.GetString("MapData"));
        std::filesystem::remove_all(dir);
    }
    static void TearDownTestSuite() {
        delete seedUser;
        delete seedWorld;
    }
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dir = MakeTempDir("trouble");
        data = dir / "data";
        std::filesystem::create_directories(data);
        store = data / "prefs.sqlite3";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void SeedStore() { WriteSound(store, {{"UserDatas", *seedUser}, {"MapData", *seedWorld}}); }
    Result Play(const std::string& script, const std::string& args = "") {
        std::ofstream(dir / "play.txt") << script;
        return RunExecutable(dir, "--data-dir data --script play.txt " + args);
    }
    // Starts, expects the notice's words for `kind`, takes a picture, quits (which saves).
    Result PlayExpectingNotice(StoreTroubleKind kind) {
        return Play("wait 10\nexpect-log Save notice: " + UI_StoreNotice::Message(kind) +
                    "\nscreenshot notice.png\nwait 5\nquit\n");
    }
    Json Stored(const std::string& key) {
        PreferenceStore s(store);
        EXPECT_TRUE(s.troubles().empty()) << "the store the game left is not sound";
        return Json::parse(s.GetString(key, "null"));
    }

    static std::string* seedUser;
    static std::string* seedWorld;
    std::filesystem::path dir, data, store;
};

std::string* StoreTroubleTest::seedUser = nullptr;
std::string* StoreTroubleTest::seedWorld = nullptr;

}  // namespace

TEST_F(StoreTroubleTest, DamagedStoresAndRecordsAreToldKeptAndSavedOverAgain) {
    // Where the original is kept.
    enum class Kept { FileAside, LogAside, RecordBackup };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        // What the player is told; Healed: nothing, for nothing was lost.
        StoreTroubleKind told;
        // What the damaged store still gives the player.
        int gold;
        bool worldKept;
        Kept kept;
        // The record a backup is made of.
        const char* backupOf = nullptr;
    };
    auto record = [](const char* key, const char* text) {
        return [key, text](const auto& file) { PreferenceStore(file).SetString(key, text); };
    };
    const Case cases[] = {
        {"cut short", [](const auto& f) { Truncate(f, 5); }, StoreTroubleKind::RecordsLost, 123,
         false, Kept::FileAside},
        {"cut to its header", [](const auto& f) { TruncateBytes(f, 100); },
         StoreTroubleKind::Replaced, 0, false, Kept::FileAside},
        {"cut to its first page", [](const auto& f) { Truncate(f, 1); }, StoreTroubleKind::Replaced,
         0, false, Kept::FileAside},
        {"its first page ruined", [](const auto& f) { RuinPage(f, 1); }, StoreTroubleKind::Healed,
         123, true, Kept::FileAside},
        {"its first page overwritten",
         [](const auto& f) { OverwriteStart(f, std::string(4096, 'x')); }, StoreTroubleKind::Healed,
         123, true, Kept::FileAside},
        {"a ruined page inside the world", [](const auto& f) { RuinPage(f, 10); },
         StoreTroubleKind::RecordsLost, 123, false, Kept::FileAside},
        {"a column added to its table", AddColumn, StoreTroubleKind::Healed, 123, true,
         Kept::FileAside},
        {"another database's log beside it", PlantForeignLog, StoreTroubleKind::Healed, 123, true,
         Kept::LogAside},
        {"a foreign database", MakeForeign, StoreTroubleKind::Replaced, 0, false, Kept::FileAside},
        {"a folder in its place", ReplaceWithFolder, StoreTroubleKind::Replaced, 0, false,
         Kept::FileAside},
        {"an unreadable record", record("UserDatas", R"({"gold": 900, "level": )"),
         StoreTroubleKind::RecordKeptAside, 0, true, Kept::RecordBackup, "UserDatas"},
        {"an unreadable world", record("MapData", "[1, 2]"), StoreTroubleKind::RecordKeptAside, 123,
         false, Kept::RecordBackup, "MapData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        SeedStore();
        c.damage(store);
        std::error_code ec;
        const std::filesystem::path original =
            c.kept == Kept::LogAside ? std::filesystem::path(store.string() + "-wal") : store;
        const std::string damaged =
            std::filesystem::is_regular_file(original, ec) ? ReadAll(original) : "";
        std::string damagedRecord;
        if (c.backupOf) {
            damagedRecord = PreferenceStore(store).GetString(c.backupOf);
        }

        Result r = c.told == StoreTroubleKind::Healed
                       ? Play("wait 10\nscreenshot notice.png\nwait 5\nquit\n")
                       : PlayExpectingNotice(c.told);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir / "notice.png"));
        if (c.told == StoreTroubleKind::Healed) {
            EXPECT_EQ(r.err.find("Save notice"), std::string::npos) << r.err;
        }

        Json user = Stored("UserDatas");
        ASSERT_TRUE(user.is_object());
        EXPECT_EQ(user["gold"], c.gold);
        EXPECT_EQ(user["isNewUserOnAddItem"], false);
        EXPECT_EQ(Stored("MapData").is_object(), c.worldKept);
        if (c.kept == Kept::RecordBackup) {
            PreferenceStore s(store);
            std::vector<std::string> kept = engine::StoreBackups::Of(s, c.backupOf);
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(s.GetString(kept[0]), damagedRecord);
        } else {
            std::vector<std::filesystem::path> aside = MovedAside(original);
            ASSERT_EQ(aside.size(), 1u);
            if (!damaged.empty()) {
                EXPECT_EQ(ReadAll(aside[0]), damaged);
            }
        }
        // The next start is an ordinary one.
        Result again = Play("wait 10\nquit\n");
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err.find("Save notice"), std::string::npos) << again.err;
    }
}

TEST_F(StoreTroubleTest, AStoreHeldByAnotherProgramIsToldAndNeverOverwritten) {
    SeedStore();
    const std::string before = ReadAll(store);
    {
        ExclusiveHolder holder(store);
        Result r = PlayExpectingNotice(StoreTroubleKind::Busy);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Preference store write failed: UserDatas"), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(ReadAll(store), before);
    EXPECT_TRUE(MovedAside(store).empty());
    EXPECT_EQ(Stored("UserDatas")["gold"], 123);
}

TEST_F(StoreTroubleTest, AnUnwritableDataDirectoryIsToldOnceAndTheGamePlays) {
    std::ofstream(dir / "plain-file") << "not a folder";
    std::ofstream(dir / "play.txt")
        << NewWorldAndDig()
        << "expect-log Save notice: " << UI_StoreNotice::Message(StoreTroubleKind::Unwritable)
        << "\nscreenshot unwritable.png\nquit\n";
    Result r = RunExecutable(dir, "--data-dir plain-file/data --script play.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t told = 0;
    for (size_t at = r.err.find("Save notice"); at != std::string::npos;
         at = r.err.find("Save notice", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1u) << r.err;
}

TEST_F(StoreTroubleTest, AFullDiskKeepsThePreviousSaveWholeAndSaysSo) {
    SeedStore();
    std::ofstream(dir / "play.txt") << "wait 10\ntap LoadSandBoxButton\nwait 60\ntap-world 0 3\n"
                                       "wait 5\nkey down p\nwait 1\nkey up p\nwait 5\nquit\n";
    // No file may grow past 48 KiB (96 blocks of 512 bytes for the shell that runs the game):
    // room for the store's lock files and the log, too little for most saves of the world.
    Result r =
        RunExecutable(dir, "--data-dir data --script play.txt", "trap '' XFSZ; ulimit -f 96;");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Preference store write failed: MapData, UserDatas"), std::string::npos)
        << r.err;
    // The save fails on the store's worker; the player is told by the time the game ends.
    EXPECT_NE(r.err.find(std::string("Save notice: ") +
                         UI_StoreNotice::Message(StoreTroubleKind::WriteFailed)),
              std::string::npos)
        << r.err;
    // A failed save is rolled back whole: the store holds the last save that was logged.
    Json world = Stored("MapData");
    ASSERT_TRUE(world.is_object());
    std::vector<std::string> pairs = SavedPairs(r.err);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(std::to_string(world["blockIDs"].size()),
              pairs.back().substr(0, pairs.back().find(' ')));
    EXPECT_EQ(Stored("UserDatas")["gold"], 123);
}

TEST_F(StoreTroubleTest, PSavesWorldAndInventoryTogetherSoAKillRightAfterKeepsThemAgreeing) {
    std::ofstream(dir / "play.txt")
        << NewWorldAndDig() << "key down p\nwait 1\nkey up p\nwait 100000\n";
    Running game(dir, {"--data-dir", "data", "--script", "play.txt"}, dir / "err.txt");
    ASSERT_TRUE(WaitForLines(dir / "err.txt", "保存用户数据"));
    // The world made, then P.
    ASSERT_TRUE(WaitForLines(dir / "err.txt", kSaved, 2));
    game.Signal(SIGKILL);
    EXPECT_EQ(game.Wait(), 128 + SIGKILL);

    std::vector<std::string> pairs = SavedPairs(ReadAll(dir / "err.txt"));
    ASSERT_EQ(pairs.size(), 2u);
    Json world = Stored("MapData");
    Json user = Stored("UserDatas");
    int items = 0;
    for (const Json& slot : user["sandBoxItemDatas"]) {
        items += slot["id"].get<int>() >= 0 ? slot["count"].get<int>() : 0;
    }
    const std::string stored = std::to_string(world["blockIDs"].size()) + " " +
                               std::to_string(world["monsterTypes"].size()) + " " +
                               std::to_string(items);
    EXPECT_EQ(stored, pairs.back());
    // The digging shows in both: blocks gone from the world, their drops in the backpack.
    EXPECT_LT(world["blockIDs"].size(), std::stoul(pairs.front()));
    EXPECT_GT(items, 0);
}

TEST_F(StoreTroubleTest, SigtermSavesAsAQuitDoesAndASecondGameOnTheFolderIsRefused) {
    // Headless frames run as fast as the machine allows, so every second the test spends is
    // a minute of play in which the player may die and leave nothing to save. The player saves
    // with P after digging and pauses: the world then waits, whatever the load.
    std::ofstream(dir / "play.txt") << NewWorldAndDig()
                                    << "key down p\nwait 1\nkey up p\nwait 1\n"
                                       "tap PauseButton\nwait 100000\n";
    Running game(dir, {"--data-dir", "data", "--script", "play.txt"}, dir / "err.txt");
    ASSERT_TRUE(WaitForLines(dir / "err.txt", kSaved, 2));

    Result second = RunExecutable(dir, "--data-dir data --frames 5");
    EXPECT_EQ(second.status, 4);
    EXPECT_NE(second.err.find("another blockfield is using the data directory"), std::string::npos)
        << second.err;

    std::this_thread::sleep_for(std::chrono::seconds(2));
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 128 + SIGTERM);
    std::string log = ReadAll(dir / "err.txt");
    size_t signal = log.find("Signal 15");
    ASSERT_NE(signal, std::string::npos) << log;
    std::vector<std::string> after = SavedPairs(log.substr(signal));
    ASSERT_EQ(after.size(), 1u) << log;
    EXPECT_EQ(std::to_string(Stored("MapData")["blockIDs"].size()),
              after[0].substr(0, after[0].find(' ')));
}

TEST_F(StoreTroubleTest, BackupsAreListedAndBroughtBackFromTheCommandLine) {
    SeedStore();
    // JSON the game cannot use as its record, and a world that is not even JSON.
    const std::string unusable = R"(["gold", 900])";
    PreferenceStore(store).Write({{"UserDatas", unusable}, {"MapData", R"({"blockIDs": [)"}});
    ASSERT_EQ(Play("wait 10\nquit\n").status, 0);

    Result list = RunExecutable(dir, "--data-dir data --list-backups");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("UserDatas.corrupt."), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("MapData.corrupt."), std::string::npos) << list.out;
    Result restore = RunExecutable(dir, "--data-dir data --restore-backup UserDatas");
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(PreferenceStore(store).GetString("UserDatas"), unusable);
    {
        PreferenceStore s(store);
        std::vector<std::string> kept = engine::StoreBackups::Of(s, "UserDatas");
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(Json::parse(s.GetString(kept.back()))["isNewUserOnAddItem"], false);
    }
    const std::string before = ReadAll(store);
    struct Refused {
        const char* args;
        const char* said;
    };
    const Refused refused[] = {
        {"--restore-backup MapData", "is not a readable record (not JSON)"},
        {"--restore-backup NoSuchRecord", "no backup of NoSuchRecord"},
        {"--restore-backup ''", "--restore-backup needs a backup's name"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args);
        Result result = RunExecutable(dir, std::string("--data-dir data ") + r.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(r.said), std::string::npos) << result.err;
        EXPECT_EQ(ReadAll(store), before);
    }
    Result empty = RunExecutable(dir, "--data-dir '' --frames 1");
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--data-dir needs a folder name"), std::string::npos) << empty.err;
}

TEST_F(StoreTroubleTest, ListingBackupsOfADamagedStoreChangesNothing) {
    SeedStore();
    Truncate(store, 5);
    const std::string damaged = ReadAll(store);
    Result list = RunExecutable(dir, "--data-dir data --list-backups");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.err.find("the store is damaged"), std::string::npos) << list.err;
    EXPECT_EQ(ReadAll(store), damaged);
    EXPECT_TRUE(MovedAside(store).empty());
    // The game itself still heals it, as ever.
    EXPECT_EQ(Play("wait 10\nquit\n").status, 0);
    EXPECT_EQ(MovedAside(store).size(), 1u);
}
