// The store's writes on its worker thread: seen at once by the game's reads, on disk after a
// flush with the write-ahead log emptied, made off the main thread, and kept waiting (told once)
// while another connection holds the store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "engine/core/Log.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "support/EngineFixture.hpp"

using engine::PreferenceStore;
using engine::StoreTroubleKind;

namespace {

// Gives each test a new directory with its own database path, so nothing stored by one test
// reaches another.
class StoreWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        dir = MakeTempDir("worker");
        file = dir / "prefs.sqlite3";
    }
    // Runs after the test body has returned, so the stores, which are locals of the body, are
    // already closed when their directory goes.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir, file;
};

}  // namespace

TEST_F(StoreWorkerTest, WritesAreReadAtOnceAndOnDiskAfterAFlushWithAnEmptyLog) {
    PreferenceStore prefs(file);
    ASSERT_TRUE(prefs.SetString("a", "1"));
    // One batch stores b and, with nullopt as the value, deletes a. 200,000 bytes are more than
    // the largest SQLite page (65,536), so the write spreads over several pages and puts real
    // content into the log that the flush must empty.
    ASSERT_TRUE(prefs.Write({{"b", std::string(200'000, 'x')}, {"a", std::nullopt}}));
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetString("b").size(), 200'000u);
    // The worker writes this through a reference with no lock around it. The comparison below has
    // to stay after GetString("c"), which waits for the builder to finish.
    std::thread::id builtOn;
    engine::LogCapture log;
    ASSERT_TRUE(prefs.WriteBuilt({"c"}, [&builtOn] {
        builtOn = std::this_thread::get_id();
        engine::Log::Info("built on the worker");
        return std::vector<PreferenceStore::Change>{{"c", "made"}};
    }));
    EXPECT_TRUE(prefs.HasKey("c"));
    // A value the worker makes is waited for when it is read.
    EXPECT_EQ(prefs.GetString("c"), "made");
    EXPECT_NE(builtOn, std::this_thread::get_id());
    EXPECT_TRUE(log.Contains("built on the worker"));

    prefs.Flush();
    std::error_code ec;
    // With an error code, file_size does not throw for a missing file but returns the largest
    // uintmax_t, so this passes only if the log exists and holds no bytes. It is looked at while
    // prefs is open, because SQLite normally deletes the log when the last connection closes.
    EXPECT_EQ(std::filesystem::file_size(dir / "prefs.sqlite3-wal", ec), 0u);
    // A second store on the same file has none of the first one's memory, so its answers come from
    // disk.
    PreferenceStore other(dir / "prefs.sqlite3");
    EXPECT_FALSE(other.HasKey("a"));
    EXPECT_EQ(other.GetString("b").size(), 200'000u);
    EXPECT_EQ(other.GetString("c"), "made");
}

TEST_F(StoreWorkerTest, AHeldStoreKeepsTheWritesWaitingAndTellsOnce) {
    PreferenceStore prefs(file);
    ASSERT_TRUE(prefs.SetString("k", "0"));
    prefs.Flush();
    std::vector<StoreTroubleKind> told;
    auto watch = prefs.troubleReported().Subscribe(
        [&told](const engine::StoreTrouble& t) { told.push_back(t.kind); });

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so from
    // here on the worker cannot commit.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<bool> stored;
    for (int i = 1; i <= 3; ++i) {
        // True means that the write was accepted, not that it is on disk: the lock is held
        // throughout this loop.
        ASSERT_TRUE(prefs.SetString("k", std::to_string(i)));
    }
    ASSERT_TRUE(prefs.Write({{"k", "4"}}, [&stored](bool ok) { stored.push_back(ok); }));
    EXPECT_EQ(prefs.GetString("k"), "4");
    // The worker tries while the lock is held, says so once, and waits.
    for (int i = 0; i < 200 && told.empty(); ++i) {
        // Gives the worker about 2 s (200 rounds of 10 ms) to report, and leaves at the first
        // report.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        prefs.Poll();
    }
    EXPECT_EQ(told, std::vector<StoreTroubleKind>{StoreTroubleKind::Delayed});
    EXPECT_TRUE(stored.empty());
    // This thread owns the lock, so it must let go before the flush; no other thread would release
    // it while Flush waits.
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    prefs.Flush();
    EXPECT_EQ(stored, std::vector<bool>{true});
    // Four writes were kept back, yet neither the later tries nor the flush added a second report.
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "4");
}

TEST_F(StoreWorkerTest, AFlushWaitsForAHeldStoreThatLetsGo) {
    PreferenceStore prefs(file);
    ASSERT_TRUE(prefs.SetString("k", "0"));
    prefs.Flush();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<bool> stored;
    ASSERT_TRUE(prefs.Write({{"k", "1"}}, [&stored](bool ok) { stored.push_back(ok); }));
    // As a quit does, while the other program lets go a moment later.
    std::thread release([holder] {
        // The release needs a thread of its own because Flush blocks the test's thread while the
        // lock is held.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    // Poll is not called in this test, so the callback that fills stored has to be run by the time
    // Flush returns.
    prefs.Flush();
    release.join();
    EXPECT_EQ(stored, std::vector<bool>{true});
    EXPECT_EQ(PreferenceStore(file).GetString("k"), "1");
}

TEST_F(StoreWorkerTest, ReadsAndKeyListsDoNotWaitForWritesAHeldStoreKeepsBack) {
    PreferenceStore prefs(file);
    ASSERT_TRUE(prefs.Write({{"world", "stored"}, {"backup.1", "b"}}));
    prefs.Flush();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(prefs.SetString("language", "en"));
    ASSERT_TRUE(prefs.WriteBuilt({"backup.2"}, [] {
        return std::vector<PreferenceStore::Change>{{"backup.2", "made"}};
    }));
    // The file still lists backup.1 and lacks backup.2. The key list below is right only if the
    // waiting changes are laid over it: the delete hides backup.1, the built write adds backup.2,
    // and language is dropped by the prefix.
    ASSERT_TRUE(prefs.DeleteKey("backup.1"));
    // The worker is trying the held store now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(prefs.Keys("backup."), std::vector<std::string>{"backup.2"});
    auto world = prefs.ReadLater<std::string>(
        "world", [](std::optional<std::string> text) { return text.value_or("none"); });
    // The loop does not call Poll, so ready has to be set without it. The 5 s limit turns a read
    // that never completes into a failure instead of a hang.
    while (!world->ready && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Well within one try of the held store (StoreWorker::kBusyTimeout).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    // The value is looked at only once the read is known to be finished, hence ASSERT.
    ASSERT_TRUE(world->ready);
    EXPECT_EQ(world->value, "stored");

    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    prefs.Flush();
    PreferenceStore after(file);
    EXPECT_EQ(after.Keys("backup."), std::vector<std::string>{"backup.2"});
    EXPECT_EQ(after.GetString("language"), "en");
}
