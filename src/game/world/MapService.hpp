// The two sources of worlds: the level map templates (asset key "Map", sorted by the number
// after the first "_" of their names, so "Map_2" comes before "Map_10") and the saved sandbox
// world, a `MapData` record stored as JSON text under "MapData". It writes the sandbox world
// from the scene into the record and rebuilds the scene from it.
//
// Whether a sandbox world is saved is whether the store holds "MapData", not what the record
// in memory says. A stored text that cannot be read is kept aside as a dated "MapData.corrupt."
// backup and the world counts as not saved, so the game never offers to load a world it
// cannot rebuild.
//
// The world is always written together with the player's record, in one transaction: at
// every moment the record is saved during a sandbox game, when the player sleeps or leaves
// through the pause panel, when a dead player is revived, and every kAutosaveSeconds of play.
// A save copies the world's blocks and hands the copy to the store's worker, which makes the
// text and writes it, so a save costs the frame only the copy.
//
// The saved world is read on the store's worker from start-up on, so the menu never waits for
// it; whatever needs the world before the read is in waits for it then.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/rx/Subject.hpp"
#include "engine/storage/PreferenceStore.hpp"

#include "engine/rx/Disposable.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/core/eGameState.hpp"
#include "game/world/MapData.hpp"

class BackGroupManager;
class BlockStore;
class GameService;
class MapManager;
class ItemService;
class PlayerManager;
class PoolManager;
class UserDataService;
struct UserData;

class MapService : public ServiceBase {
  public:
    static constexpr const char* kMapDataKey = "MapData";
    static constexpr const char* kMapTemplatesKey = "Map";
    // Seconds of sandbox play (game time) between autosaves.
    static constexpr float kAutosaveSeconds = 180.0f;

    ~MapService() override;

    std::vector<engine::Ref<engine::GameObject>> mapTemplates;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    MapData mapData;
    engine::Ref<PoolManager> poolManager;
    engine::Ref<PlayerManager> playerManager;
    engine::Ref<BackGroupManager> backGroupManager;
    engine::Ref<engine::GameObject> currentMapInstantiate;
    GameService* gameService = nullptr;
    engine::Ref<MapManager> mapManager;

    void Init() override;
    void OnStart() override;

    int MapCount() const { return static_cast<int>(mapTemplates.size()); }
    int GetMapCount() const { return MapCount(); }
    bool HasMapData();
    // Whether a world is stored, without waiting for the start-up read: a world that turns out
    // unreadable still counts until the read is in (then storedWorldChecked fires).
    bool HasMapDataSoFar() const;
    engine::Subject<bool>& storedWorldChecked() { return storedWorldChecked_; }
    const MapData& GetMapData();

    // A copy of the current level's template under `parent` (null, logged, without templates).
    engine::GameObject* GetCurrentMapObject(engine::GameObject* parent);
    void DestroyCurrentMap();

    void SaveMapData(engine::GameObject* mapRoot, engine::GameObject* monsterRoot,
                     engine::GameObject* neutralRoot);
    void LoadMapDataToInstantiate(engine::GameObject* mapRoot, engine::GameObject* monsterRoot,
                                  engine::GameObject* neutralRoot);
    void DeleteMapData();
    // Saves the world with the record when a sandbox game is being played; false (nothing
    // written) otherwise.
    bool SaveSandBoxGame();

    engine::Vector3 GetSavePlayerPosition();
    void SavePlayerResetPoint(engine::Vector3 point);

    // The number after the first "_" of a template name; -1 when there is none.
    static int MapTemplateNumber(const std::string& name);

  private:
    // The stored world as the start-up read found it.
    struct StoredWorld {
        bool present = false;
        std::optional<MapData> data;
        int errors = 0;
        // Kept only when the text could not be read whole, for its backup.
        std::string text;
    };
    void ReadStoredRecord();
    // Takes in the start-up read (waiting for it if it is still on its way).
    void TakeStoredWorld();
    void FollowGameState(eGameState state);
    void WriteWorldAndRecord(std::shared_ptr<const BlockStore> blocks);
    // The block lists of `mapData`, from the copy of the last save's blocks.
    void SpreadSavedBlocks();
    void RemoveUnknownBlocks();
    void AppendBlock(engine::GameObject* object);
    void RestoreCreatures(engine::GameObject* monsterRoot, engine::GameObject* neutralRoot);
    void RestoreBlocks(engine::GameObject* mapRoot);

    engine::Disposable autosaveWatch;
    engine::Disposable autosave;
    engine::Disposable storedWorldWatch;
    std::shared_ptr<engine::PreferenceStore::Later<StoredWorld>> storedWorld_;
    engine::Subject<bool> storedWorldChecked_;
    // The blocks of the world last saved, when `mapData` does not list them yet.
    std::shared_ptr<const BlockStore> savedBlocks_;
};
