// Owns the world in play. In a level game it copies the level's map into the scene and decides
// when the level is won (no key block left, no hostile alive, confirmed a second later). In a
// sandbox game it generates terrain from Perlin noise with trees and creatures, or has the saved
// world rebuilt, then spawns creatures in cycles; it also sets the side walls, the camera's
// vertical limits and the fall-out line.
//
// The roots: `mapRoot` holds the current world's blocks, structures and dropped items;
// `monsterRoot` the living hostiles (their number is the monster count); `neutralRoot` the
// living neutral creatures.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/core/OrganismAssetConfigs.hpp"

class ChunkStreamer;
class GameService;
class ItemService;
class MapService;
class PlayerManager;
class UserDataService;

class MapManager : public ManagerBase {
  public:
    engine::Ref<engine::GameObject> mapRoot;
    engine::Ref<engine::GameObject> monsterRoot;
    engine::Ref<engine::GameObject> neutralRoot;
    engine::Ref<engine::GameObject> leftWall;
    engine::Ref<engine::GameObject> rightWall;
    // The fall-out line: a player below it loses.
    float deadZoneY = -15.0f;
    std::vector<engine::Ref<engine::GameObject>> trees;
    int horizonHeight = 10;
    int horizonWidth = 40;
    float sandBoxScale = 5.0f;
    float sandBoxOffset = 10.0f;
    float sandBoxSeed = 0.0f;
    float mapLowerLimit = -40.0f;
    int treeMinCount = 5;
    GameService* gameService = nullptr;
    MapService* mapService = nullptr;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;
    engine::Ref<PlayerManager> playerManager;
    std::vector<engine::Vector3> organismOriginPoints;
    std::vector<engine::Vector3> organismPoints;
    std::vector<engine::Vector3> enemyOrganismPoints;
    OrganismAssetConfigs organismConfigs;
    int updateNeutralTime = 0;
    int updateMonsterTime = 0;
    std::unique_ptr<engine::CompositeDisposable> sandBoxComp;
    engine::Ref<engine::GameObject> curMapRandomBlock;
    int curCheckLevel = -1;
    engine::Disposable delayGameFinishedIDisposable;

    ~MapManager() override;

    void Init() override;
    void OnStart() override;

    void LoadSandBoxMap(bool isLoadMap);
    void ReSetMap();
    void SaveCurrentMap();
    void DeleteCurrentMap();
    // Asked when a key block breaks, after a creature leaves a level and when the guide's weapon
    // is picked up: a level with no key block and no hostile left is won a second later.
    virtual void CheckGameFinished();
    engine::Vector2 GetCurrentMapRandomBlockPosition();
    void ClearTempCurrentMapRandomBlock() { curMapRandomBlock = nullptr; }
    // The width picked in the new-world confirmation, in columns of terrain: the next new world
    // is that wide (never narrower than usual); the one after it is the usual width again. A
    // saved world keeps its width, read back from where its blocks lie.
    void ChooseNewWorldColumns(int columns);
    // The sandbox world's blocks, all of them, and which of them are in the scene; null in a
    // level game and without a world.
    ChunkStreamer* GetChunkStreamer() const { return chunkStreamer_.Get(); }
    // Where a sandbox player comes back to life: where it last slept in this world, unless
    // blocks fill that place now; without a sleep, on the surface as a new world starts it.
    engine::Vector3 RebirthPoint() const;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    // Columns of terrain beyond each wall.
    static constexpr int kTerrainMargin = 10;
    // Item ids of the generated terrain: surface, the soil below it, stone, bottom rock.
    static constexpr int kSurfaceItem = 0;
    static constexpr int kSoilItem = 1;
    static constexpr int kStoneItem = 4;
    static constexpr int kBottomRockItem = 11;
    // Key blocks: a level is won when none is left.
    static constexpr int kKeyBlockItemType = 3;

  private:
    void EnsureRoots();
    void SetMapRoot(engine::GameObject* root);
    void LoadSaveMap();
    void CreateNewMap();
    void PlaceTerrainBlock(int itemID, engine::Vector3 at);
    void CreateTree(std::vector<engine::Vector3> treePoints);
    // A structure made only of blocks goes straight into the world's store, as the loose
    // blocks a saved tree comes back as; false (nothing written) for any other structure.
    bool StoreStructure(const engine::GameObject* templ, engine::Vector3 at);
    // The ground under a player in the column of `x`, and whether solid blocks fill a box: from
    // the block store in a sandbox world (most of its blocks are not in the scene), else from the
    // scene's blocks.
    engine::Vector3 SurfaceAt(float x) const;
    bool SolidBlocksIn(engine::Vector2 min, engine::Vector2 max) const;
    std::optional<engine::Vector3> StoredSpawnPoint(float x) const;
    void CreateNeutralOrganism(int count);
    void CreateMonster(int count);
    void CreateOrganisms(engine::GameObject* root, const std::vector<engine::Vector3>& points,
                         int maxCount, int count, bool hostile);
    void SpawnCycle();
    void UpdateGroupPoint();
    float PlayerCentreX() const;
    void PlacePlayerAtSavePoint();
    bool HasKeyBlock(const engine::GameObject* root) const;
    // The width of the world about to be built: a saved one's, or the one chosen for it.
    void ApplyWorldWidth(bool isLoadMap);
    std::optional<int> SavedHorizonWidth() const;

    engine::Disposable gameStateSubscription_;
    engine::Ref<ChunkStreamer> chunkStreamer_;
    float levelDeadZoneY_ = -15.0f;
    std::optional<int> chosenHorizonWidth_;
    // The scene's width, kept while a world of another width is in play.
    std::optional<int> usualHorizonWidth_;
};
