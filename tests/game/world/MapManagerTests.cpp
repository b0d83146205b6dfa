/*
 * Runs the map manager inside a started game and judges worlds by the blocks, creatures and walls
 * they end up with. Tests build either a sandbox world through LoadSandBoxMap or a level through
 * StartLevel, after the fixture has fetched the manager and the two services they share. Helpers
 * boil a world down to a map from cell to item id, which the checks on terrain, trees, standing
 * height and saving all read. Delayed effects, such as spawn cycles and the win, are seen by
 * letting game time run between two checks.
 */
#include "game/world/MapManager.hpp"

#include <limits>
#include <map>
#include <set>

#include "engine/camera/CameraNumericBoundaries.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/Camera.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/core/PoolManager.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserData.hpp"
#include "game/data/UserDataService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"

using engine::GameObject;

namespace {

class MapManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        map = Manager<MapManager>();
        game = Service<GameService>();
        user = Service<UserDataService>();
    }

    // Every block of the world by whole-number cell: in a sandbox world the whole world,
    // in play or not; in a level the blocks under the map, at any depth.
    std::map<std::pair<int, int>, int> Cells() const {
        std::map<std::pair<int, int>, int> cells;
        // Having a chunk streamer is what marks a sandbox world here. The early return keeps the
        // two sources apart, so scene objects are never mixed with the store's cells.
        if (const ChunkStreamer* streamer = map->GetChunkStreamer()) {
            streamer->store().ForEach([&](int x, int y, int id) { cells[{x, y}] = id; });
            return cells;
        }
        Collect(map->mapRoot.Get(), cells);
        return cells;
    }
    // Adds to `cells` without clearing it, which lets the recursion share one map. `root` must not
    // be null, and if two blocks round to one cell the one visited last wins.
    static void Collect(const GameObject* root, std::map<std::pair<int, int>, int>& cells) {
        for (const GameObject* child : root->children()) {
            if (const auto* block = child->GetComponent<BaseBlock>()) {
                engine::Vector3 at = child->position();
                // Rounding to the nearest whole number keeps a block at 2.9999 in cell 3 and one
                // at -3.9999 in cell -4, where a plain cast would cut them to 2 and -3.
                cells[{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))}] =
                    block->itemID;
            }
            Collect(child, cells);
        }
    }
    // The columns where a tree stands: a trunk block right on the ground.
    static std::set<int> TreeSpots(const std::map<std::pair<int, int>, int>& cells) {
        std::set<int> spots;
        for (const auto& [cell, id] : cells) {
            auto below = cells.find({cell.first, cell.second - 1});
            // Only the lowest trunk block of a tree passes: with trunks at rows 3, 4 and 5 over
            // soil at row 2, just row 3 has a different block below it. A trunk over an empty cell
            // does not count.
            if (id == kTrunkItem && below != cells.end() && below->second != kTrunkItem) {
                spots.insert(cell.first);
            }
        }
        return spots;
    }
    static constexpr int kTrunkItem = 12;

    // Looks at direct children of the map root only, in child order, and takes active blocks whose
    // row has ItemType 3. The list is a snapshot, so callers can destroy the blocks while walking
    // it.
    std::vector<BaseBlock*> KeyBlocks() const {
        std::vector<BaseBlock*> keys;
        for (GameObject* child : map->mapRoot->children()) {
            auto* block = child->GetComponent<BaseBlock>();
            if (block && block->active && block->itemConfig.ItemType == 3) {
                keys.push_back(block);
            }
        }
        return keys;
    }
    // The guide flag is written before play begins, so anything that reads it from then on sees
    // the value the test wants.
    void StartLevel(bool guideComplete) {
        user->userData.guideComplete = guideComplete;
        game->GameProcessing(false);
        map->ReSetMap();
    }
    void ClearLevel() {
        for (BaseBlock* key : KeyBlocks()) {
            ASSERT_TRUE(key->BlockOnDestroy(true));
        }
        // Counts down because recycling a creature can take it out from under the root; only
        // children already visited would then shift. With three children it visits 2, 1, 0, and
        // with none the test fails before the unsigned index is used.
        for (size_t i = map->monsterRoot->childCount(); i-- > 0;) {
            map->monsterRoot->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
        }
    }

    // The highest block of the column that a player cannot pass through (trees can be).
    int TopSolidRow(int column) {
        const ItemService* items = Service<ItemService>();
        // A column without any solid block gives back this lowest int, so callers ask about
        // columns that have ground.
        int top = std::numeric_limits<int>::min();
        for (const auto& [cell, id] : Cells()) {
            const ItemConfig* config = items->GetItemConfig(id);
            if (cell.first == column && config && config->IsCollider == 1) {
                top = std::max(top, cell.second);
            }
        }
        return top;
    }
    // Moves the block before Init, so that Init finds it at its final cell. `itemID` must have an
    // item row, since the row is dereferenced directly.
    void Place(int itemID, int x, int y) {
        engine::GameObject* go = Service<ItemService>()->GetBlock(itemID);
        go->SetPosition({static_cast<float>(x), static_cast<float>(y), 0.0f});
        go->GetComponent<BaseBlock>()->Init(*Service<ItemService>()->GetItemConfig(itemID));
    }
    // Borrowed from the running game and set again for each test in SetUp, after StartGame.
    MapManager* map = nullptr;
    GameService* game = nullptr;
    UserDataService* user = nullptr;
};

}  // namespace

TEST_F(MapManagerTest,
       ANewSandboxWorldIsNoiseTerrainFilledToTheBottomWithCreaturesAwayFromThePlayer) {
    // An item stack and saved map data are planted first, so the checks below show that a new
    // world clears both instead of finding them empty from the start.
    user->userData.sandBoxItemDatas[0] = ItemData{4, 5};
    StoreText("MapData", "{}");
    game->GameProcessing(true);
    map->LoadSandBoxMap(false);

    EXPECT_FALSE(Service<MapService>()->HasMapData());
    EXPECT_FALSE(user->userData.sandBoxItemDatas[0].HasData());
    EXPECT_EQ(map->mapRoot->name(), "SandBoxMap");
    EXPECT_FLOAT_EQ(map->deadZoneY, -40.0f);
    // The walls stand inside the terrain, which runs on to column -50 on the left and 49 on the
    // right.
    EXPECT_FLOAT_EQ(map->leftWall->position().x, -40.0f);
    EXPECT_FLOAT_EQ(map->rightWall->position().x, 40.0f);
    EXPECT_TRUE(map->leftWall->activeSelf() && map->rightWall->activeSelf());
    auto* limits =
        launcher().mainCamera->gameObject()->GetComponent<engine::CameraNumericBoundaries>();
    ASSERT_NE(limits, nullptr);
    EXPECT_FLOAT_EQ(limits->topBoundary, 15.0f);
    EXPECT_FLOAT_EQ(limits->bottomBoundary, -40.0f);

    // Columns -50 to 49: a surface between -10 and 10, four soil blocks, stone, then five rows
    // of bottom rock down to -40. Trees stand on top and are not part of the column.
    std::map<std::pair<int, int>, int> cells = Cells();
    EXPECT_GE(TreeSpots(cells).size(), 5u);
    std::vector<int> surfaces;
    for (int x = -50; x <= 49; ++x) {
        // Starts one row under the world's floor, so a column with no surface block between 10 and
        // -10 keeps -41 and fails the assertion after the search.
        int surface = -41;
        for (int y = 10; y >= -10; --y) {
            auto it = cells.find({x, y});
            if (it != cells.end() && it->second == 0) {
                surface = y;
                break;
            }
        }
        ASSERT_GE(surface, -10) << x;
        surfaces.push_back(surface);
        for (int y = surface - 1, k = 0; y >= -40; --y, ++k) {
            // `k` is the depth under the surface block. With the surface at 3, rows 2 to -1 must
            // be item 1, rows -2 to -35 item 4, and rows -36 to -40 item 11. Even the lowest
            // surface, -10, has its soil end at -14, well above the bottom rock.
            int expected = k < 4 ? 1 : y > -36 ? 4 : 11;
            // Indexing a missing cell inserts 0, and 0 is never an expected value here, so a hole
            // in the column fails too.
            ASSERT_EQ(cells[std::pair(x, y)], expected) << x << "," << y;
        }
        EXPECT_EQ(cells.count({x, -41}), 0u);
    }
    EXPECT_EQ(cells.count({-51, surfaces.front()}), 0u);
    EXPECT_EQ(cells.count({50, surfaces.back()}), 0u);
    // The noise makes hills, not a flat plain.
    EXPECT_GT(*std::max_element(surfaces.begin(), surfaces.end()) -
                  *std::min_element(surfaces.begin(), surfaces.end()),
              2);

    for (GameObject* root : {map->monsterRoot.Get(), map->neutralRoot.Get()}) {
        for (GameObject* creature : root->children()) {
            float x = creature->position().x;
            EXPECT_GE(x, -39.0f);
            EXPECT_LE(x, 39.0f);
            // Only monsters must keep out of the strip around the origin, where the player starts;
            // neutral creatures may stand there. Exactly -7 or 7 is allowed.
            if (root == map->monsterRoot.Get()) {
                EXPECT_FALSE(-7.0f < x && x < 7.0f) << x;
            }
        }
    }
    // The opening spawn is cut at the limit: a start count of 12 with a maximum of 10 would give
    // 10.
    EXPECT_EQ(static_cast<int>(map->monsterRoot->childCount()),
              std::min(map->organismConfigs.startCreateMonsterCount,
                       map->organismConfigs.maxMonsterCount));
    EXPECT_EQ(static_cast<int>(map->neutralRoot->childCount()),
              std::min(map->organismConfigs.startCreateNeutralOrganismCount,
                       map->organismConfigs.maxNeutralOrganismCount));
}

TEST_F(MapManagerTest, TreesNeverShareASpotAndTooFewSpotsLowerTheMinimumForGood) {
    // Width 0: columns -10 to 9, tree spots at -8, -4, 0, 4 and 8.
    map->horizonWidth = 0;
    // Asks for seven trees where only five spots exist, so the load has to settle for five and
    // leave that number in the field.
    map->treeMinCount = 7;
    map->LoadSandBoxMap(false);
    EXPECT_EQ(TreeSpots(Cells()), (std::set<int>{-8, -4, 0, 4, 8}));
    EXPECT_EQ(map->treeMinCount, 5);
}

TEST_F(MapManagerTest, SpawnCyclesNeverPassTheLimits) {
    // Eight monsters at the start plus a cycle of four would make twelve, so the cycle may add
    // only two. The settings go in before the load because the load does the first spawning.
    map->organismConfigs.monsterCycle = 1;
    map->organismConfigs.cycleCreateMonsterCount = 4;
    map->organismConfigs.startCreateMonsterCount = 8;
    map->organismConfigs.maxMonsterCount = 10;
    map->organismConfigs.neutralOrganismCycle = 100;
    map->organismConfigs.startCreateNeutralOrganismCount = 0;
    map->LoadSandBoxMap(false);
    ASSERT_EQ(map->monsterRoot->childCount(), 8u);
    size_t most = 0;
    for (int second = 0; second < 6; ++second) {
        RunSeconds(1.0);
        most = std::max(most, map->monsterRoot->childCount());
        EXPECT_LE(map->monsterRoot->childCount(), 10u);
    }
    // Reaching ten shows that the cycles do spawn; without this, a world that stayed at eight
    // would pass the upper limit check.
    EXPECT_EQ(most, 10u);
    EXPECT_EQ(map->neutralRoot->childCount(), 0u);
}

TEST_F(MapManagerTest, ThePlayerStartsAndIsRebornOnTheSurfaceOfTheOriginColumnAnySeed) {
    PlayerManager* players = Manager<PlayerManager>();
    Player* player = players->GetPlayer();
    enum class Start { NewWorld, RebirthAfterADeath, RebirthOverABuiltUpColumn };
    for (Start how :
         {Start::NewWorld, Start::RebirthAfterADeath, Start::RebirthOverABuiltUpColumn}) {
        // Building up the column before the death needs no dozen worlds to show.
        const uint64_t seeds = how == Start::RebirthOverABuiltUpColumn ? 3 : 12;
        for (uint64_t seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", way " +
                         std::to_string(static_cast<int>(how)));
            // Seeded before the world is built, so a failing seed named in the trace can be played
            // again.
            engine::Random::InitState(seed);
            game->GameProcessing(true);
            map->LoadSandBoxMap(false);
            // The row before anything is built on the column; the later checks measure from it.
            const int ground = TopSolidRow(0);
            if (how != Start::NewWorld) {
                // Away from the start, then dead; the death forgets the saved world.
                WalkRightJumping(1.0);
                if (how == Start::RebirthOverABuiltUpColumn) {
                    for (int up = 1; up <= 3; ++up) {
                        // With ground at 3 this fills rows 4, 5 and 6, so the rebirth is expected
                        // at row 7.
                        Place(1, 0, ground + up);
                    }
                }
                // Twice the full health kills in one blow. The game must then be put back into
                // play before the rebirth.
                player->OnDamage(player->maxHP * 2.0f, {}, 0.0f);
                ASSERT_TRUE(game->IsFinished());
                game->GameProcessing(true);
                players->PlayerRebirth();
            }
            const int surface = TopSolidRow(0);
            if (how == Start::RebirthOverABuiltUpColumn) {
                EXPECT_EQ(surface, ground + 3) << "the column as it stands now";
            }
            engine::Vector3 start = player->gameObject()->position();
            EXPECT_FLOAT_EQ(start.x, 0.0f);
            EXPECT_FLOAT_EQ(start.y, static_cast<float>(surface + 1))
                << "the cell over the top block";

            // Holding a direction and jumping now and then takes the player away: it is free, not
            // buried (a buried player moves a block at most).
            WalkRightJumping(2.0);
            engine::Vector3 walked = player->gameObject()->position();
            EXPECT_GT(walked.x - start.x, 2.0f);
            // Measured from the original ground, which leaves room for a downhill slope or a drop
            // off the built-up column: with ground at 3 the player must stay above 1.
            EXPECT_GT(walked.y, static_cast<float>(ground - 2)) << "sank into the ground";
            game->GameNotStarted();
        }
    }
}

TEST_F(MapManagerTest, ARebirthAfterADeathReturnsToTheBedUnlessBlocksFillItsPlaceNow) {
    PlayerManager* players = Manager<PlayerManager>();
    Player* player = players->GetPlayer();
    MapService* maps = Service<MapService>();
    engine::Random::InitState(4);
    game->GameProcessing(true);
    map->LoadSandBoxMap(false);
    // Away from column 0, so a rebirth at the bed cannot be mistaken for one at the origin.
    const int bedColumn = 6;
    const engine::Vector3 bed{static_cast<float>(bedColumn),
                              static_cast<float>(TopSolidRow(bedColumn)) + 1.0f, 0.0f};
    // Where the sleep leaves it, as waking up in a sandbox bed records it.
    maps->SavePlayerResetPoint(bed);
    map->SaveCurrentMap();

    player->OnDamage(player->maxHP * 2.0f, {}, 0.0f);
    EXPECT_FALSE(maps->HasMapData()) << "the death forgets the saved world";
    game->GameProcessing(true);
    players->PlayerRebirth();
    EXPECT_EQ(player->gameObject()->position(), bed);

    // Blocks built where the player lay: the top of that column instead.
    Place(1, bedColumn, static_cast<int>(bed.y));
    Place(1, bedColumn, static_cast<int>(bed.y) + 1);
    player->OnDamage(player->maxHP * 2.0f, {}, 0.0f);
    game->GameProcessing(true);
    players->PlayerRebirth();
    EXPECT_EQ(player->gameObject()->position(),
              (engine::Vector3{static_cast<float>(bedColumn), bed.y + 2.0f, 0.0f}));

    // A new world forgets the old world's bed.
    map->LoadSandBoxMap(false);
    player->OnDamage(player->maxHP * 2.0f, {}, 0.0f);
    game->GameProcessing(true);
    players->PlayerRebirth();
    EXPECT_FLOAT_EQ(player->gameObject()->position().x, 0.0f);
    EXPECT_FLOAT_EQ(player->gameObject()->position().y, static_cast<float>(TopSolidRow(0) + 1));
}

TEST_F(MapManagerTest, AWorldSavedAndLoadedAgainHasTheSameBlocks) {
    map->horizonWidth = 5;
    map->LoadSandBoxMap(false);
    GameObject* player = Manager<PlayerManager>()->GetPlayer()->gameObject();
    EXPECT_FLOAT_EQ(player->position().x, 0.0f) << "a new world starts at the origin";
    player->SetPosition({3, 5, 0});
    const auto before = Cells();
    map->SaveCurrentMap();
    // Takes the world down between saving and loading, so the blocks compared afterwards must come
    // from the saved data.
    game->GameNotStarted();
    EXPECT_FALSE(map->mapRoot);
    EXPECT_FLOAT_EQ(player->position().x, 0.0f);

    map->LoadSandBoxMap(true);
    EXPECT_EQ(Cells(), before);
    EXPECT_FLOAT_EQ(player->position().x, 3.0f);
    EXPECT_FLOAT_EQ(player->position().y, 5.0f);
    // Width 5 gives ten points, from -5 to 4.
    ASSERT_EQ(map->organismOriginPoints.size(), 10u);
    EXPECT_FLOAT_EQ(map->organismOriginPoints.front().x, -5.0f);
    EXPECT_FLOAT_EQ(map->organismOriginPoints.back().x, 4.0f);
}

TEST_F(MapManagerTest, ALevelIsWonASecondAfterItsLastKeyBlockAndMonsterAreGone) {
    StartLevel(true);
    ASSERT_TRUE(map->mapRoot);
    EXPECT_FALSE(map->leftWall->activeSelf());
    EXPECT_EQ(map->mapRoot->parent(), map->gameObject());
    ASSERT_FALSE(KeyBlocks().empty());
    ASSERT_GT(map->monsterRoot->childCount(), 0u);
    for (GameObject* creature : map->monsterRoot->children()) {
        EXPECT_NE(creature->name().find("Enemy"), std::string::npos);
    }
    engine::Vector2 guide = map->GetCurrentMapRandomBlockPosition();
    EXPECT_FLOAT_EQ(guide.x, KeyBlocks().back()->gameObject()->position().x);

    for (BaseBlock* key : KeyBlocks()) {
        key->BlockOnDestroy(true);
    }
    // Longer than the win takes once everything is gone, so still being in play shows that key
    // blocks alone do not win.
    RunSeconds(2.0);
    EXPECT_TRUE(game->IsProcessing()) << "a monster is still alive";

    for (size_t i = map->monsterRoot->childCount(); i-- > 0;) {
        map->monsterRoot->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
    }
    // Brackets the win: not yet at 1.4 seconds after the last monster went, but done by 1.6. No
    // test call to CheckGameFinished is needed here.
    RunSeconds(1.4);
    EXPECT_TRUE(game->IsProcessing());
    RunSeconds(0.2);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_TRUE(game->isWin);
    EXPECT_EQ(user->GetLevel(), 2);
}

TEST_F(MapManagerTest, NoWinBeforeTheGuideOrAfterTheLevelChanged) {
    StartLevel(false);
    ClearLevel();
    map->CheckGameFinished();
    RunSeconds(2.0);
    EXPECT_TRUE(game->IsProcessing());

    StartLevel(true);
    ClearLevel();
    map->CheckGameFinished();
    // Changes the level while the win is pending. The win must be dropped, leaving 5 and not
    // counting up to 6.
    user->userData.level = 5;
    RunSeconds(2.0);
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_EQ(user->GetLevel(), 5);
}

TEST_F(MapManagerTest, AWinPendingWhenTheLevelIsQuitDiesWithItsMap) {
    StartLevel(true);
    ClearLevel();
    RunSeconds(0.6);
    ASSERT_TRUE(game->IsProcessing()) << "the win is still being confirmed";
    game->GameNotStarted();
    StartLevel(true);
    // Together with the 0.6 seconds before quitting, this runs well past the moment the old win
    // was due.
    RunSeconds(2.0);
    EXPECT_TRUE(game->IsProcessing()) << "the fresh map was won without being played";
    EXPECT_EQ(user->GetLevel(), 1);
    EXPECT_FALSE(KeyBlocks().empty());
}

TEST_F(MapManagerTest, ReturningToTheMenuRemovesTheWorldAndSendsCreaturesBackToTheirPools) {
    StartLevel(true);
    ASSERT_GT(map->monsterRoot->childCount(), 0u);
    GameObject* creature = map->monsterRoot->GetChild(0);
    // The reference turns empty when its object is destroyed, which a raw pointer would not show.
    // `creature` can stay a raw pointer because creatures go back to a pool and live on.
    engine::Ref<GameObject> level = map->mapRoot.Get();
    game->GameNotStarted();
    EXPECT_FALSE(level);
    EXPECT_EQ(map->monsterRoot->childCount(), 0u);
    EXPECT_EQ(map->neutralRoot->childCount(), 0u);
    EXPECT_NE(creature->parent()->name().find("_PoolRoot"), std::string::npos);
    EXPECT_FLOAT_EQ(map->GetCurrentMapRandomBlockPosition().x, 0.0f);
}
