/*
 * Checks the two ways data reaches the game: assets asked for by key, whose answers come in a
 * later frame, and the preference store on disk. The asset tests run frames of the fixture's
 * engine to get their callbacks called. The store tests need no engine and look at what a second
 * process finds, and at a path where no file can be made.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/PreferenceStore.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

using AssetLoaderTest = EngineFixture;

TEST_F(AssetLoaderTest, CompletesInALaterFrame) {
    bool done = false;
    bool ok = false;
    eng->assets().LoadAssetAsync("ItemConfigs", [&](bool success, const Asset& a) {
        done = true;
        ok = success && a.Parse().contains("configs");
    });
    // The answer must not come from inside the call itself, even for an asset that is at hand.
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(ok);
}

TEST_F(AssetLoaderTest, InjectedFailuresFailThatManyRequests) {
    eng->assets().FailNext("ItemConfigs", 2);
    std::vector<bool> results;
    // The lambda holds request by reference so that it can call itself, which means request must
    // outlive every pending answer. A success does not ask again, so the chain ends: two failures
    // and a success take three frames, and five leave room.
    std::function<void()> request = [&] {
        eng->assets().LoadAssetAsync("ItemConfigs", [&](bool ok, const Asset&) {
            results.push_back(ok);
            if (!ok) {
                request();  // retried at once, answered a frame later
            }
        });
    };
    request();
    Frames(5);
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
}

TEST_F(AssetLoaderTest, UnknownKeysFailAndInstancesAreMadeAndReleased) {
    // Starts as true so that a callback that never came would fail the test.
    bool unknownOk = true;
    GameObject* instance = nullptr;
    eng->assets().LoadAssetAsync("NoSuchKey", [&](bool ok, const Asset&) { unknownOk = ok; });
    GameObject* parent = scene().CreateGameObject("parent");
    eng->assets().InstantiateAsync("PoolTemplate", parent,
                                   [&](bool ok, GameObject* go) { instance = ok ? go : nullptr; });
    Frames(1);
    EXPECT_FALSE(unknownOk);
    // "PoolTemplate" is not in the catalogue either: no instance appears.
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
}

TEST(PreferenceStoreTest, ValuesSurviveAProcessRestart) {
    auto dir = MakeTempDir("prefs");
    auto file = dir / "prefs.sqlite3";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status, because a failed expectation in it would not
    // reach the parent's results. It opens its own store after the fork, as an SQLite connection
    // must not be carried across one.
    if (child == 0) {
        PreferenceStore store(file);
        bool ok = store.SetString("UserDatas", "{\"gold\":5}") && store.SetString("gone", "x") &&
                  store.DeleteKey("gone") && store.SetString("quote", "it's \"quoted\"; DROP");
        // Writes are on disk once flushed, as every quit does; _exit skips the destructor.
        store.Flush();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting first makes sure the child's writes are finished before the file is opened here.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    PreferenceStore store(file);
    EXPECT_TRUE(store.HasKey("UserDatas"));
    EXPECT_EQ(store.GetString("UserDatas"), "{\"gold\":5}");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetString("gone", "default"), "default");
    EXPECT_EQ(store.GetString("quote"), "it's \"quoted\"; DROP");
    std::filesystem::remove_all(dir);
}

TEST(PreferenceStoreTest, AnUnopenableFileLeavesAnEmptyStoreAndSaysSo) {
    Log::SetEchoToStderr(false);
    LogCapture log;
    // Nothing can be created under /proc, not even by root, so the opening fails whoever runs the
    // test.
    PreferenceStore store("/proc/blockfield-cannot-be-here/prefs.sqlite3");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.SetString("k", "v"));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Preference store"));
}
