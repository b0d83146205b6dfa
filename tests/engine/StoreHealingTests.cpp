// The preference store against damaged files: each damage ends with a sound, writable store
// that kept every record still readable, the damaged original moved aside byte for byte, and
// a trouble the game can tell the player.
#include <functional>

#include "engine/storage/PreferenceStore.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "support/DamagedStore.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;
using namespace damaged_store;

namespace {

const std::string kSmall = R"({"gold":123,"level":4})";
// At 4096 bytes a page this record fills about 15 pages, so damage in the middle or at the end of
// the file hits it and spares the small one.
const std::string kLarge = "{\"blockIDs\":[" + std::string(60000, '1') + "]}";

// A record the game could not use, still JSON: one a player may want back.
std::string Broken(int n) {
    // The number gives each record a text of its own, so a test can tell which one came back.
    return "[\"broken\", " + std::to_string(n) + "]";
}

class StoreHealingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        dir = MakeTempDir("heal");
        file = dir / "prefs.sqlite3";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void WriteGame() { WriteSound(file, {{"UserDatas", kSmall}, {"MapData", kLarge}}); }
    // Looks through the whole list, since a store may report more than one trouble.
    bool HasTrouble(const PreferenceStore& store, StoreTroubleKind kind) {
        for (const StoreTrouble& t : store.troubles()) {
            if (t.kind == kind) {
                return true;
            }
        }
        return false;
    }

    std::filesystem::path dir;
    std::filesystem::path file;
};

}  // namespace

// Each case writes a sound store, damages it, opens it and then opens it again. The first opening
// has to heal the file and report the trouble; the second must find nothing left to heal.
TEST_F(StoreHealingTest, DamagedFilesAreRebuiltWithWhatCanBeReadAndKeptAside) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        // RecordsLost goes with some records saved, Healed with all of them and Replaced with
        // none, which the two flags below spell out.
        StoreTroubleKind told;
        bool smallKept;
        bool largeKept;
    };
    const Case cases[] = {
        {"cut short", [](const auto& f) { Truncate(f, 5); }, StoreTroubleKind::RecordsLost, true,
         false},
        {"a ruined page inside a record", [](const auto& f) { RuinPage(f, 10); },
         StoreTroubleKind::RecordsLost, true, false},
        {"cut to its first page", [](const auto& f) { Truncate(f, 1); }, StoreTroubleKind::Replaced,
         false, false},
        // The first page holds only the header and the table list, rebuilt from a new store's.
        {"its header overwritten", [](const auto& f) { OverwriteStart(f, std::string(100, 'x')); },
         StoreTroubleKind::Healed, true, true},
        {"its first page ruined", [](const auto& f) { RuinPage(f, 1); }, StoreTroubleKind::Healed,
         true, true},
        {"a column added to its table", AddColumn, StoreTroubleKind::Healed, true, true},
        {"overwritten by a text",
         [](const auto& f) {
             std::ofstream(f, std::ios::trunc) << "these are not the bytes of a store\n";
         },
         StoreTroubleKind::Replaced, false, false},
        {"someone else's database", MakeForeign, StoreTroubleKind::Replaced, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case: a file moved aside by the one before would spoil the count
        // of one below.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteGame();
        c.damage(file);
        // Read after the damage and before the opening, which moves the file away.
        const std::string original = ReadBytes(file);
        LogCapture log;
        {
            // Lives in its own block so that it is closed before the file is opened again.
            PreferenceStore store(file);
            ASSERT_TRUE(store.IsWritable());
            EXPECT_TRUE(HasTrouble(store, c.told));
            EXPECT_EQ(store.HasKey("UserDatas"), c.smallKept);
            EXPECT_EQ(store.HasKey("MapData"), c.largeKept);
            if (c.smallKept) {
                EXPECT_EQ(store.GetString("UserDatas"), kSmall);
            }
            // The healed store has to take writes, and the reopened one must read this value back.
            EXPECT_TRUE(store.SetString("UserDatas", "{}"));
        }
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Preference store damaged"));
        std::vector<std::filesystem::path> aside = MovedAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), original);
        PreferenceStore reopened(file);
        EXPECT_TRUE(reopened.troubles().empty());
        EXPECT_EQ(reopened.GetString("UserDatas"), "{}");
    }
}

TEST_F(StoreHealingTest, AFolderInPlaceOfTheFileIsMovedAsideWhole) {
    ReplaceWithFolder(file);
    PreferenceStore store(file);
    EXPECT_TRUE(store.IsWritable());
    EXPECT_TRUE(HasTrouble(store, StoreTroubleKind::Replaced));
    ASSERT_EQ(MovedAside(file).size(), 1u);
    // The folder's content went with it; nothing was deleted to make room for the store.
    EXPECT_TRUE(std::filesystem::exists(MovedAside(file)[0] / "inside"));
    EXPECT_TRUE(store.SetString("k", "v"));
}

TEST_F(StoreHealingTest, AStoreHeldByAnotherProgramIsReadNeverWrittenAndNotMoved) {
    WriteGame();
    const std::string before = ReadBytes(file);
    {
        // Holds the file until the end of the block, so the opening after it finds the store free
        // again.
        ExclusiveHolder holder(file);
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_FALSE(store.IsWritable());
        // Busy is not damage: healing here would move a sound file away from under the program
        // using it.
        EXPECT_TRUE(HasTrouble(store, StoreTroubleKind::Busy));
        EXPECT_FALSE(store.SetString("UserDatas", "{}"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Preference store busy with another program"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Preference store write failed: UserDatas"));
    }
    EXPECT_TRUE(MovedAside(file).empty());
    // The refused write left no trace in the file.
    EXPECT_EQ(ReadBytes(file), before);
    PreferenceStore after(file);
    EXPECT_TRUE(after.troubles().empty());
    EXPECT_EQ(after.GetString("UserDatas"), kSmall);
}

TEST_F(StoreHealingTest, AFolderThatCannotHoldFilesLeavesAnUnwritableStoreThatSaysSo) {
    // A plain file stands where the store's folder should be. Unlike missing permissions, this
    // stops root as well.
    std::ofstream(dir / "plain-file") << "x";
    LogCapture log;
    PreferenceStore store(dir / "plain-file" / "prefs.sqlite3");
    EXPECT_FALSE(store.IsWritable());
    EXPECT_TRUE(HasTrouble(store, StoreTroubleKind::Unwritable));
    EXPECT_FALSE(store.SetString("k", "v"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Preference store cannot be opened"));
}

TEST_F(StoreHealingTest, AnInterruptedHealIsFinishedOrRedoneAtTheNextOpening) {
    // Killed after the damaged file went aside, before the new store took its place.
    WriteSound(dir / "new.sqlite3", {{"UserDatas", kSmall}});
    // A rebuild is called .healing while it is being written and .healed once it is whole. With no
    // store in place, the whole one is taken and the half one thrown away.
    std::filesystem::rename(dir / "new.sqlite3", dir / "prefs.sqlite3.healed");
    std::ofstream(dir / "prefs.sqlite3.healing") << "half a rebuild";
    {
        PreferenceStore store(file);
        // Finishing the earlier heal is no new trouble, so the player is told nothing.
        EXPECT_TRUE(store.troubles().empty());
        EXPECT_EQ(store.GetString("UserDatas"), kSmall);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite3.healing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite3.healed"));

    // Killed before the damaged file went aside: the rebuild starts over from it.
    WriteGame();
    Truncate(file, 5);
    // The damaged store is still in place, so this leftover is not believed: the records come from
    // the store itself, and the leftover is removed.
    std::ofstream(dir / "prefs.sqlite3.healed") << "a rebuild of who knows what";
    PreferenceStore store(file);
    EXPECT_TRUE(HasTrouble(store, StoreTroubleKind::RecordsLost));
    EXPECT_EQ(store.GetString("UserDatas"), kSmall);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite3.healed"));
}

TEST_F(StoreHealingTest, KeysWrittenTogetherAreStoredTogether) {
    PreferenceStore store(file);
    // A key without a value is deleted, and deleting one that was never there does not fail the
    // write.
    ASSERT_TRUE(store.Write({{"MapData", kLarge}, {"UserDatas", kSmall}, {"gone", std::nullopt}}));
    // One write may remove one key and change another.
    EXPECT_TRUE(store.Write({{"MapData", std::nullopt}, {"UserDatas", "{}"}}));
    EXPECT_FALSE(store.HasKey("MapData"));
    EXPECT_EQ(store.GetString("UserDatas"), "{}");
    // Keys are looked up by how they begin, so "User" finds UserDatas.
    EXPECT_EQ(store.Keys("User"), std::vector<std::string>{"UserDatas"});
}

TEST_F(StoreHealingTest, BackupsAreDatedBoundedAndComeBack) {
    PreferenceStore store(file);
    // An undated copy, which must not turn up among the dated ones counted below.
    store.SetString("UserDatas.corrupt", "from an earlier version");
    std::vector<std::string> names;
    // Two more than the bound, so the two oldest, Broken(0) and Broken(1), have to go and
    // Broken(2) becomes the first one kept. The calls follow each other within moments, yet their
    // keys must stay distinct and in order.
    for (int i = 0; i < StoreBackups::kGenerations + 2; ++i) {
        names.push_back(StoreBackups::Keep(store, "UserDatas", Broken(i)));
        // The same text again is kept once.
        EXPECT_EQ(StoreBackups::Keep(store, "UserDatas", Broken(i)), names.back());
    }
    std::vector<std::string> kept = StoreBackups::Of(store, "UserDatas");
    ASSERT_EQ(kept.size(), static_cast<size_t>(StoreBackups::kGenerations));
    EXPECT_EQ(kept.back(), names.back());
    EXPECT_EQ(store.GetString(kept.front()), Broken(2));
    // The key goes on with the date, whose year begins with 2.
    EXPECT_EQ(kept.front().rfind("UserDatas.corrupt.2", 0), 0u) << kept.front();
    // A name that is only the beginning of another record's name gets none of its backups.
    EXPECT_TRUE(StoreBackups::Of(store, "User").empty());

    store.SetString("UserDatas", "the record of now");
    std::string message;
    // Given a record's name, Restore takes its newest backup. With five generations the loop ran
    // from 0 to 6, so that is Broken(6).
    ASSERT_TRUE(StoreBackups::Restore(store, "UserDatas", message)) << message;
    EXPECT_EQ(store.GetString("UserDatas"), Broken(6));
    // The record that was replaced became the newest backup, so a restore can itself be undone.
    EXPECT_EQ(store.GetString(StoreBackups::Of(store, "UserDatas").back()), "the record of now");
    // A backup's own key picks that one. Keeping the replaced record may have pushed out the
    // oldest, kept[0], so the test asks for kept[1], which is Broken(3).
    ASSERT_TRUE(StoreBackups::Restore(store, kept[1], message)) << message;
    EXPECT_EQ(store.GetString("UserDatas"), Broken(3));
    // Neither a record without backups nor a key that is not in the store can be restored.
    EXPECT_FALSE(StoreBackups::Restore(store, "MapData", message));
    EXPECT_FALSE(StoreBackups::Restore(store, "UserDatas.corrupt.19990101-000000", message));
    // What is not even JSON would only be kept aside again: it stays a backup.
    std::string notJson = StoreBackups::Keep(store, "UserDatas", R"({"gold": 900, "level": )");
    EXPECT_FALSE(StoreBackups::Restore(store, notJson, message));
    EXPECT_NE(message.find("not JSON"), std::string::npos) << message;
    // The refused restores left the record as the last good one had set it.
    EXPECT_EQ(store.GetString("UserDatas"), Broken(3));
}

TEST_F(StoreHealingTest, AnotherDatabasesLogIsSetAsideAndTheStoresOwnLogIsReadIn) {
    // SQLite looks for a database's write-ahead log under this name, right beside the file.
    const std::filesystem::path log = file.string() + "-wal";
    // A store from before stores were marked carries 0 in its header.
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "a marked store" : "a store without a mark");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteGame();
        if (!marked) {
            // Uses SQLite directly to clear the mark, and closes the database before the foreign
            // log is planted so that the two do not mix.
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            sqlite3_exec(db, "PRAGMA user_version=0;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        PlantForeignLog(file);
        // Taken before the opening, to show that the log was moved aside unchanged.
        const std::string planted = ReadBytes(log);
        PreferenceStore store(file);
        EXPECT_TRUE(store.IsWritable());
        // The old values are still there, so nothing from the foreign log was read into the store.
        EXPECT_EQ(store.GetString("UserDatas"), kSmall);
        EXPECT_EQ(store.GetString("MapData"), kLarge);
        std::vector<std::filesystem::path> aside = MovedAside(log);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), planted);
    }

    // The store's own log, left by a crash: its commits are the newest progress.
    std::filesystem::remove_all(dir);
    // Also makes the folder above it again, which was just removed and which WriteGame needs.
    std::filesystem::create_directories(dir / "crashed");
    WriteGame();
    // The copy takes the file together with its -wal and -shm companions, so the two changes reach
    // the new place the way a crash would leave them.
    CopyAsACrashLeavesIt(file,
                         "UPDATE prefs SET value = '{\"gold\":999}' WHERE key = 'UserDatas';"
                         "DELETE FROM prefs WHERE key = 'MapData';",
                         dir / "crashed" / "prefs.sqlite3", {"", "-wal", "-shm"});
    PreferenceStore crashed(dir / "crashed" / "prefs.sqlite3");
    EXPECT_TRUE(crashed.troubles().empty());
    // The file was written with gold at 123, so 999 shows that the log was read in; the deletion
    // of MapData came with it.
    EXPECT_EQ(crashed.GetString("UserDatas"), "{\"gold\":999}");
    EXPECT_FALSE(crashed.HasKey("MapData"));
    // The store's own log must not be taken for a foreign one, or the newest progress would be set
    // aside with it.
    EXPECT_TRUE(MovedAside(dir / "crashed" / "prefs.sqlite3-wal").empty());
}
