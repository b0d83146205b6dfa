// The two sources of worlds: the level map templates (asset key "Map", sorted by the number
// after the first "_" of their names, so "Map_2" comes before "Map_10") and the saved sandbox
// world, a `MapData` record stored as JSON text under "MapData". It writes the sandbox world
// from the scene into the record and rebuilds the scene from it.
//
// Whether a sandbox world is saved is whether the store holds "MapData", not what the record
// in memory says. A stored text that cannot be read is kept aside under "MapData.corrupt" and
// the world counts as not saved, so the game never offers to load a world it cannot rebuild.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/world/MapData.hpp"

class BackGroupManager;
class ItemService;
class PlayerManager;
class PoolManager;
class UserDataService;
struct UserData;

class MapService : public ServiceBase {
  public:
    static constexpr const char* kMapDataKey = "MapData";
    static constexpr const char* kCorruptMapDataKey = "MapData.corrupt";
    static constexpr const char* kMapTemplatesKey = "Map";

    std::vector<engine::Ref<engine::GameObject>> mapTemplates;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    MapData mapData;
    engine::Ref<PoolManager> poolManager;
    engine::Ref<PlayerManager> playerManager;
    engine::Ref<BackGroupManager> backGroupManager;
    engine::Ref<engine::GameObject> currentMapInstantiate;

    void Init() override;
    void OnStart() override;

    int MapCount() const { return static_cast<int>(mapTemplates.size()); }
    int GetMapCount() const { return MapCount(); }
    bool HasMapData() const;
    const MapData& GetMapData() const { return mapData; }

    // A copy of the current level's template under `parent` (null, logged, without templates).
    engine::GameObject* GetCurrentMapObject(engine::GameObject* parent);
    void DestroyCurrentMap();

    void SaveMapData(engine::GameObject* mapRoot, engine::GameObject* monsterRoot,
                     engine::GameObject* neutralRoot);
    void LoadMapDataToInstantiate(engine::GameObject* mapRoot, engine::GameObject* monsterRoot,
                                  engine::GameObject* neutralRoot);
    void DeleteMapData();

    engine::Vector3 GetSavePlayerPosition() const;
    void SavePlayerResetPoint(engine::Vector3 point);

    // The number after the first "_" of a template name; -1 when there is none.
    static int MapTemplateNumber(const std::string& name);

  private:
    void ReadStoredRecord();
    void RemoveUnknownBlocks();
    void AppendBlock(engine::GameObject* object);
    void RestoreCreatures(engine::GameObject* monsterRoot, engine::GameObject* neutralRoot);
    void RestoreBlocks(engine::GameObject* mapRoot);
};
