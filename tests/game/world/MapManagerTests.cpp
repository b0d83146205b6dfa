#include "game/world/MapManager.hpp"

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
        if (const ChunkStreamer* streamer = map->GetChunkStreamer()) {
            streamer->store().ForEach([&](int x, int y, int id) { cells[{x, y}] = id; });
            return cells;
        }
        Collect(map->mapRoot.Get(), cells);
        return cells;
    }
    static void Collect(const GameObject* root, std::map<std::pair<int, int>, int>& cells) {
        for (const GameObject* child : root->children()) {
            if (const auto* block = child->GetComponent<BaseBlock>()) {
                engine::Vector3 at = child->position();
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
            if (id == kTrunkItem && below != cells.end() && below->second != kTrunkItem) {
                spots.insert(cell.first);
            }
        }
        return spots;
    }
    static constexpr int kTrunkItem = 12;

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
    void StartLevel(bool guideComplete) {
        user->userData.guideComplete = guideComplete;
        game->GameProcessing(false);
        map->ReSetMap();
    }
    void ClearLevel() {
        for (BaseBlock* key : KeyBlocks()) {
            ASSERT_TRUE(key->BlockOnDestroy(true));
        }
        for (size_t i = map->monsterRoot->childCount(); i-- > 0;) {
            map->monsterRoot->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
        }
    }

    MapManager* map = nullptr;
    GameService* game = nullptr;
    UserDataService* user = nullptr;
};

}  // namespace

TEST_F(MapManagerTest,
       ANewSandboxWorldIsNoiseTerrainFilledToTheBottomWithCreaturesAwayFromThePlayer) {
    user->userData.sandBoxItemDatas[0] = ItemData{4, 5};
    StoreText("MapData", "{}");
    game->GameProcessing(true);
    map->LoadSandBoxMap(false);

    EXPECT_FALSE(Service<MapService>()->HasMapData());
    EXPECT_FALSE(user->userData.sandBoxItemDatas[0].HasData());
    EXPECT_EQ(map->mapRoot->name(), "SandBoxMap");
    EXPECT_FLOAT_EQ(map->deadZoneY, -40.0f);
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
            int expected = k < 4 ? 1 : y > -36 ? 4 : 11;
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
            if (root == map->monsterRoot.Get()) {
                EXPECT_FALSE(-7.0f < x && x < 7.0f) << x;
            }
        }
    }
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
    map->treeMinCount = 7;
    map->LoadSandBoxMap(false);
    EXPECT_EQ(TreeSpots(Cells()), (std::set<int>{-8, -4, 0, 4, 8}));
    EXPECT_EQ(map->treeMinCount, 5);
}

TEST_F(MapManagerTest, SpawnCyclesNeverPassTheLimits) {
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
    EXPECT_EQ(most, 10u);
    EXPECT_EQ(map->neutralRoot->childCount(), 0u);
}

TEST_F(MapManagerTest, ANewSandboxWorldStartsThePlayerOnTheSurfaceOfTheOriginColumnAnySeed) {
    Player* player = Manager<PlayerManager>()->GetPlayer();
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::InitState(seed);
        game->GameProcessing(true);
        map->LoadSandBoxMap(false);
        const std::map<std::pair<int, int>, int> cells = Cells();
        // The column's grass block; a tree may stand on it.
        int surface = 10;
        for (; surface > -11; --surface) {
            auto it = cells.find({0, surface});
            if (it != cells.end() && it->second == MapManager::kSurfaceItem) {
                break;
            }
        }
        engine::Vector3 start = player->gameObject()->position();
        EXPECT_FLOAT_EQ(start.x, 0.0f);
        EXPECT_FLOAT_EQ(start.y, static_cast<float>(surface + 1)) << "the cell over the top block";

        // Holding a direction and jumping now and then takes the player away: it is free, not
        // buried (a buried player moves a block at most).
        GlobalEvent::Ins()->ExecutionEvent<engine::Vector2>(eGlobalEvent::PlayerMove, {1.0f, 0.0f});
        for (int jump = 0; jump < 4; ++jump) {
            GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::PlayerJump);
            RunSeconds(0.5);
        }
        GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::PlayerStop);
        engine::Vector3 walked = player->gameObject()->position();
        EXPECT_GT(walked.x - start.x, 2.0f);
        EXPECT_GT(walked.y, static_cast<float>(surface - 2)) << "sank into the ground";
        game->GameNotStarted();
    }
}

TEST_F(MapManagerTest, AWorldSavedAndLoadedAgainHasTheSameBlocks) {
    map->horizonWidth = 5;
    map->LoadSandBoxMap(false);
    GameObject* player = Manager<PlayerManager>()->GetPlayer()->gameObject();
    EXPECT_FLOAT_EQ(player->position().x, 0.0f) << "a new world starts at the origin";
    player->SetPosition({3, 5, 0});
    const auto before = Cells();
    map->SaveCurrentMap();
    game->GameNotStarted();
    EXPECT_FALSE(map->mapRoot);
    EXPECT_FLOAT_EQ(player->position().x, 0.0f);

    map->LoadSandBoxMap(true);
    EXPECT_EQ(Cells(), before);
    EXPECT_FLOAT_EQ(player->position().x, 3.0f);
    EXPECT_FLOAT_EQ(player->position().y, 5.0f);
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
    RunSeconds(2.0);
    EXPECT_TRUE(game->IsProcessing()) << "a monster is still alive";

    for (size_t i = map->monsterRoot->childCount(); i-- > 0;) {
        map->monsterRoot->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
    }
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
    user->userData.level = 5;
    RunSeconds(2.0);
    EXPECT_TRUE(game->IsProcessing());
    EXPECT_EQ(user->GetLevel(), 5);
}

TEST_F(MapManagerTest, ReturningToTheMenuRemovesTheWorldAndSendsCreaturesBackToTheirPools) {
    StartLevel(true);
    ASSERT_GT(map->monsterRoot->childCount(), 0u);
    GameObject* creature = map->monsterRoot->GetChild(0);
    engine::Ref<GameObject> level = map->mapRoot.Get();
    game->GameNotStarted();
    EXPECT_FALSE(level);
    EXPECT_EQ(map->monsterRoot->childCount(), 0u);
    EXPECT_EQ(map->neutralRoot->childCount(), 0u);
    EXPECT_NE(creature->parent()->name().find("_PoolRoot"), std::string::npos);
    EXPECT_FLOAT_EQ(map->GetCurrentMapRandomBlockPosition().x, 0.0f);
}
