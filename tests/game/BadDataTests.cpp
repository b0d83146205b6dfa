// Asset files and stored records that hold what the game cannot use, read by the real game:
// each is reported (by file and field, or as a repair of the record), the original record is
// kept aside, and the game starts and plays on.
#include <fstream>

#include "app/AppScriptHost.hpp"
#include "engine/physics/Physics2D.hpp"
#include "game/core/GameService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

using engine::Json;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Each test patches files in a copy of the assets, starts the game on them and plays. A test that
// goes through several cases puts each file back itself, so that one case's damage is not read by
// the next.
class BadDataTest : public GameFixture {
  protected:
    // Replaces the member at `pointer` of an asset of the copy with `value`.
    void PatchAsset(const std::string& relPath, const std::string& pointer, const Json& value) {
        // Has to come first: assetsDir is read after it, and the write below must land in the copy
        // rather than in the source assets.
        UseAssetCopy();
        std::ifstream in(assetsDir / relPath);
        Json doc = Json::parse(in);
        // The pointer "/components/0/maxHP" walks to element 0 of components and assigns its
        // maxHP. Assigning through a pointer creates a last member that is not there, so a
        // misspelt name adds a field instead of failing here.
        doc[Json::json_pointer(pointer)] = value;
        // The file is already parsed in full, so it can be truncated now. The temporary stream
        // closes at the end of the statement, which puts the text on disk before the game reads
        // it.
        std::ofstream(assetsDir / relPath) << doc.dump(2);
    }
    void RestoreAsset(const std::string& relPath) {
        // Without overwrite_existing the copy would fail, because the patched file is still at the
        // target path.
        std::filesystem::copy_file(std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / relPath,
                                   assetsDir / relPath,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The player starts a level game from the main menu and it runs for a second.
    void PlayALevel() {
        // PlayScript returns an empty string when every step worked and the reason otherwise.
        // ASSERT_EQ leaves only this helper, so the calling test still goes on to stop the game
        // and restore its file.
        ASSERT_EQ(PlayScript(*eng, host, "tap StartButton\nwait 60\n"), "");
        EXPECT_EQ(Service<GameService>()->gameState, eGameState::Processing);
    }
    AppScriptHost host;
};

}  // namespace

// Every case damages one field, and the error must name that file and field. Reaching a running
// level afterwards shows that the bad value was passed over rather than ending the start.
TEST_F(BadDataTest, AssetsOfTheWrongTypeAreReportedByFileAndFieldAndTheGameStarts) {
    struct Case {
        const char* file;
        const char* pointer;
        Json value;
        const char* logged;
    };
    // 1e39 is valid JSON and fits a double, but it is above the largest float, about 3.4e38. In
    // the same way 1e12 is a whole number that no 32-bit integer can hold. The other values are of
    // the wrong type or, like layer 99, name nothing known.
    const Case cases[] = {
        {"templates/creatures/Shambler.json", "/components/0/dropItems", Json::array({1, 2}),
         "templates/creatures/Shambler.json Shambler/Enemy.dropItems[0]"},
        {"templates/creatures/Shambler.json", "/components/1", 5,
         "templates/creatures/Shambler.json Shambler.components[1]"},
        {"templates/creatures/Shambler.json", "/components/0/maxHP", 1e39,
         "templates/creatures/Shambler.json Shambler/Enemy.maxHP"},
        {"templates/pool/BaseBlock.json", "/position", Json::array({1e39, 0, 0}),
         "templates/pool/BaseBlock.json BaseBlock.position"},
        {"templates/pool/BaseBlock.json", "/layer", 99, "Unknown layer: 99"},
        {"settings/physics.json", "/gravity", "down", "settings/physics.json.gravity"},
        {"settings/physics.json", "/velocityIterations", "many",
         "settings/physics.json.velocityIterations"},
        {"animation/CreatureRig.json", "/states/idle/frameRate", "fast",
         "animation/CreatureRig.json.states.idle.frameRate"},
        {"animation/CreatureRig.json", "/transitions/0", 3,
         "animation/CreatureRig.json.transitions"},
        {"tables/SkinConfigs.json", "/configs/1", 7, "tables/SkinConfigs.json configs[1]"},
        {"tables/OrganismDropConfigs.json", "/configs/0/Weights", "heavy",
         "tables/OrganismDropConfigs.json configs[0].Weights"},
        {"tables/ItemConfigs.json", "/configs/0/ID", 1e12, "tables/ItemConfigs.json configs[0].ID"},
    };
    for (const Case& c : cases) {
        PatchAsset(c.file, c.pointer, c.value);
        // Made before StartGame because the errors are logged while the assets load. A new capture
        // per case keeps an earlier case's message from satisfying this one.
        LogCapture log;
        StartGame();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.file << c.pointer;
        PlayALevel();
        StopGame();
        RestoreAsset(c.file);
    }
}

namespace {

// Takes doubles so that a test can write coordinates no float can hold.
Json At(double x, double y) {
    return Json{{"x", x}, {"y", y}, {"z", 0}};
}

// A saved world: a floor of `floor` blocks of id 1 along y = -1 and the player above it.
Json World(int floor) {
    // The lists are parallel: entry i of monsterPositions, monsterTypes and monsterHP describes
    // one creature, and blockPositions and blockIDs pair up likewise. Anything added to one list
    // must be added to its partners.
    Json w = {{"sandBoxTime", 100.0},
              {"sandBoxDay", 2},
              {"playerPosition", At(0, 1)},
              {"playerRebirthPoint", At(0, 1)},
              {"monsterPositions", Json::array()},
              {"monsterTypes", Json::array()},
              {"monsterHP", Json::array()},
              {"blockPositions", Json::array()},
              {"blockIDs", Json::array()}};
    for (int x = 0; x < floor; ++x) {
        // A floor of 10 runs from x = -5 to x = 4, so every block has a cell of its own and none
        // is dropped as a duplicate.
        w["blockPositions"].push_back(At(x - floor / 2, -1));
        w["blockIDs"].push_back(1);
    }
    return w;
}

}  // namespace

TEST_F(BadDataTest, SavedWorldsTheGameCannotHoldAreMendedKeptAndPlayed) {
    // `blocks` and `creatures` are the counts expected after the mend, not those in the stored
    // text.
    struct Case {
        const char* what;
        Json stored;
        size_t blocks;
        size_t creatures;
        const char* logged;
    };
    // Two of the ten floor blocks are moved out of the world, which leaves 8, and the only
    // creature is dropped. 3e38 still fits a float, so a check for overflow alone would let it
    // through. The player's position is out of range too, yet the world must still load.
    Json far = World(10);
    far["blockPositions"][0] = At(1e39, -1);
    far["blockPositions"][1] = At(2, 3e38);
    far["playerPosition"] = At(-1e39, 1);
    far["monsterPositions"].push_back(At(1e39, 0));
    far["monsterTypes"].push_back("Enemey_0");
    far["monsterHP"].push_back(5);
    // All 20,000 extra blocks share the cell (3, 4) above the floor. One of them stays, giving 10
    // + 1 = 11 blocks and 19,999 dropped.
    Json stacked = World(10);
    for (int i = 0; i < 20000; ++i) {
        stacked["blockPositions"].push_back(At(3, 4));
        stacked["blockIDs"].push_back(1);
    }
    Json crowd = World(10);
    for (int i = 0; i < 5000; ++i) {
        // Rows of 20 from x = -10 to 9, going up from y = 2 to y = 251. No two creatures share a
        // position, so only the limit on their number can reduce them.
        crowd["monsterPositions"].push_back(At(i % 20 - 10, 2 + i / 20));
        crowd["monsterTypes"].push_back("Neutral_0");
        crowd["monsterHP"].push_back(10);
    }
    Json kinds = World(10);
    // The first two are pool kinds but not creatures. Only Enemey_1 stays, which gives the
    // expected count of 1, and the logged index 0 is BaseBlock's.
    for (const char* kind : {"BaseBlock", "Block_TNT", "Enemey_1"}) {
        kinds["monsterPositions"].push_back(At(2, 1));
        kinds["monsterTypes"].push_back(kind);
        kinds["monsterHP"].push_back(4);
    }
    Json days = World(10);
    // The day only has to come out as zero or more, while the unknown id costs its block: 10 - 1 =
    // 9.
    days["sandBoxDay"] = -3;
    days["blockIDs"][0] = 99999;
    const Case cases[] = {
        {"coordinates beyond the world", far, 8, 0, "Sandbox save repaired: dropped block[0]"},
        {"20,000 blocks in one cell", stacked, 11, 0, "dropped 19999 extra blocks sharing a cell"},
        {"5,000 creatures", crowd, 10, MapData::kMaxCreatures,
         "too many creatures, kept the first 64"},
        {"kinds that are no creatures", kinds, 10, 1, "Sandbox save repaired: dropped monster[0]"},
        {"a negative day and an unknown block", days, 9, 0,
         "Sandbox save repaired: dropped block (unknown id)"},
    };
    for (const Case& c : cases) {
        // The last case's game is stopped before its directory is deleted. Starting from an empty
        // directory also means that a backup found below can only come from this case.
        StopGame();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        const std::string original = c.stored.dump();
        StoreText("MapData", original);
        LogCapture log;
        StartGame();
        // The counts are checked before the world is played, so they show what reading and mending
        // alone produced.
        const MapData& read = Service<MapService>()->GetMapData();
        EXPECT_EQ(read.BlockCount(), c.blocks) << c.what;
        EXPECT_EQ(read.CreatureCount(), c.creatures) << c.what;
        EXPECT_GE(read.sandBoxDay, 0) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.what;
        // Compares the whole text, so the backup must be the record as it was stored and not the
        // mended one.
        EXPECT_EQ(NewestBackup("MapData"), original) << c.what;

        // The player loads the world from the menu and plays it.
        ASSERT_EQ(PlayScript(*eng, host, "tap LoadSandBoxButton\nwait 60\n"), "") << c.what;
        EXPECT_EQ(Service<GameService>()->gameState, eGameState::Processing) << c.what;
        MapManager* map = Manager<MapManager>();
        // Each block and creature that was kept must also stand in the scene after a second of
        // play. Creatures are spread over two roots, so only the sum can be compared.
        EXPECT_EQ(map->mapRoot->childCount(), c.blocks) << c.what;
        EXPECT_EQ(map->monsterRoot->childCount() + map->neutralRoot->childCount(), c.creatures)
            << c.what;
    }
}

TEST_F(BadDataTest, SaveRecordsTheGameCannotHoldAreMendedKeptAndPlayed) {
    struct Case {
        const char* what;
        Json members;
        const char* logged;
        // Whether something of the player's was thrown away: only then is the stored text
        // kept aside (and the player told); a mend that loses nothing is only logged.
        bool lost;
        // Looks at the record as loaded, before PlayALevel has a chance to change it.
        std::function<bool(const UserData&)> mended;
    };
    // Written as text: the engine's JSON would take as long to build it as the game once took
    // to read it.
    std::string unknownKeys = R"({"isNewUserOnAddItem": false, "gold": 20)";
    for (int i = 0; i < 100000; ++i) {
        unknownKeys += ",\"k" + std::to_string(i) + "\": " + std::to_string(i);
    }
    unknownKeys += "}";
    // Raising a negative number to 0 or padding an empty wheel to 8 counters loses nothing.
    // Dropping an unknown item, skin or recipe does, and so does cutting off a ninth wheel counter
    // that holds 4.
    const Case cases[] = {
        {"negative gold",
         {{"gold", -50}},
         "Save repaired: gold -50 -> 0",
         false,
         [](const UserData& u) { return u.gold == 0; }},
        {"an unknown item",
         {{"itemDatas", Json::array({{{"id", 9999}, {"count", 3}}, {{"id", 4}, {"count", 2}}})}},
         "Save repaired: itemDatas unknown item 9999",
         true,
         [](const UserData& u) {
             // The unknown item's slot is emptied in place; the item after it stays at index 1 and
             // does not move up.
             return !u.itemDatas[0].HasData() && u.itemDatas[1] == ItemData{4, 2};
         }},
        {"a negative count",
         {{"sandBoxItemDatas", Json::array({{{"id", 4}, {"count", -2}}})}},
         "sandBoxItemDatas 4 x-2",
         false,
         [](const UserData& u) { return !u.sandBoxItemDatas[0].HasData(); }},
        {"an unknown skin",
         {{"hasSkins", Json::array({0, 77})}, {"currentSkin", 77}},
         "Save repaired: hasSkins unknown skin 77",
         true,
         [](const UserData& u) { return u.hasSkins == std::vector<int>{0} && u.currentSkin == 0; }},
        {"an unknown recipe",
         {{"UnlockBlocks", Json::array({3, 999})}},
         "Save repaired: UnlockBlocks unknown recipe 999",
         true,
         [](const UserData& u) { return u.UnlockBlocks == std::vector<int>{3}; }},
        {"a dead player",
         {{"levelHP", -1.0}},
         "Save repaired: levelHP",
         false,
         [](const UserData& u) { return u.levelHP == 20.0f; }},
        {"negative counters",
         {{"turntableStep", Json::array({-4, 1})}},
         "turntableStep -4 -> 0",
         false,
         [](const UserData& u) { return u.turntableStep[0] == 0 && u.turntableStep[1] == 1; }},
        {"an empty wheel, as an old record has it",
         {{"turntableStep", Json::array()}},
         "Save repaired: turntableStep length 0 -> 8",
         false,
         [](const UserData& u) { return u.turntableStep == std::vector<int>(8, 0); }},
        {"a wheel counter the wheel has no slot for",
         {{"turntableStep", Json::array({0, 0, 0, 0, 0, 0, 0, 0, 4})}},
         "Save repaired: turntableStep length 9 -> 8",
         true,
         [](const UserData& u) { return u.turntableStep == std::vector<int>(8, 0); }},
    };
    for (const Case& c : cases) {
        StopGame();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Json record = c.members;
        // Set before the dump, so it is part of the text that the backup is compared with.
        record["isNewUserOnAddItem"] = false;
        const std::string original = record.dump();
        StoreText("UserDatas", original);
        LogCapture log;
        StartGame();
        // Accepts any log level, since a mend without loss must not be logged as an error; the
        // branch below checks the level.
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        EXPECT_TRUE(c.mended(Service<UserDataService>()->userData)) << c.what;
        if (c.lost) {
            EXPECT_EQ(NewestBackup("UserDatas"), original) << c.what;
            EXPECT_TRUE(log.Contains(LogLevel::Error, "the original kept as")) << c.what;
        } else {
            // The directory was emptied for this case, so a single backup here would mean that a
            // harmless mend was treated as a loss.
            EXPECT_TRUE(Backups("UserDatas").empty()) << c.what;
            EXPECT_FALSE(log.Contains(LogLevel::Error, "the original kept as")) << c.what;
            EXPECT_FALSE(log.Contains(LogLevel::Error, "Save repaired")) << c.what;
        }
        PlayALevel();
    }

    // Members the game does not know are passed over, however many there are.
    StopGame();
    StoreText("UserDatas", unknownKeys);
    StartGame();
    // The gold stands ahead of 100,000 unknown members and must still be read.
    EXPECT_EQ(Service<UserDataService>()->userData.gold, 20);
    PlayALevel();
}
