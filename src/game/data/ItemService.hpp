// The static item data: items by id, recipes in file order, the drop tables of blocks and
// creatures and the block sprites by key, all loaded asynchronously at start-up (five loads;
// a failed one is logged and not retried, so start-up waits). At play time it answers
// lookups, picks the pooled kind that shows a block, and spawns the drops of a broken block
// or a dead creature.
// Sprites are sprite names; an empty name means none.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/CallBack.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/core/ePoolType.hpp"
#include "game/data/ItemConfig.hpp"
#include "game/data/ItemData.hpp"

class PoolManager;

class ItemService : public ServiceBase {
  public:
    // The exit status of a game that could not start for want of its item table.
    static constexpr int kBrokenAssetsStatus = 2;
    ~ItemService() override;

    std::map<int, ItemConfig> itemConfigDIC;
    std::map<int, std::string> blockSpriteDIC;
    std::map<int, DropConfig> ItemDropConfigsDIC;
    std::map<int, DropConfig> OrganismDropConfigsDIC;
    std::vector<ItemCompositeConfig> itemCompositesConfigs;
    engine::Ref<PoolManager> poolManager;
    int asyncDoneCount = 0;
    engine::Disposable checkAsyncDoneDisposable;

    // The root of the current world's blocks and drops; the map manager sets it when it builds
    // its roots. Without it blocks and drops are refused (logged).
    engine::Ref<engine::GameObject> mapRoot;
    // When set, stands in for the dropped item's own Init (tests record drops through it);
    // otherwise every drop is brought to life with its item row once it sits at its position.
    CallBack<engine::GameObject*, const ItemConfig*> initDropItem;

    void Init() override;
    void OnStart() override;

    const ItemConfig* GetItemConfig(int id) const;
    const ItemConfig* GetItemConfig(const ItemData& data) const { return GetItemConfig(data.id); }
    std::string GetBlockSprite(const ItemData& data) const;
    std::string GetBlockSprite(int id) const;

    // A block of the pooled kind that shows `itemID`, under the map root; the caller places
    // and initialises it.
    engine::GameObject* GetBlock(int itemID);
    // The same, already standing at `at`: a world's build places each block once.
    engine::GameObject* GetBlock(int itemID, engine::Vector3 at);
    static ePoolType BlockPoolType(int itemID);
    // The pooled kind's name for a block object of a level map, by what its name contains.
    static std::string FixBlockObjectName(const std::string& name);

    // Spawns the drops of a broken block at `position` by its weighted table; false when the
    // item has no table (the block then drops itself).
    bool DropItem(int itemID, engine::Vector3 position);
    // Spawns a dead creature's drops by the table of its pool kind, where one option may hold
    // several items (meat and wool); false when the kind has no table. As with a creature's
    // own list, one draw more than the weights drops nothing.
    bool DropOrganismItems(ePoolType kind, engine::Vector3 position);
    // One dropped item of `config` from the pool, under the map root at `position`.
    void SpawnDropItem(const ItemConfig& config, engine::Vector3 position);

  private:
    // The items of one option of a drop table (none when `option` is negative).
    void SpawnDropOption(const DropConfig& drop, int option, engine::Vector3 position);
    engine::GameObject* TakeBlock(int itemID, const engine::Vector3* at);
    void LoadBlockAssetConfigs();
    void LoadItemConfigs();
    void StopStart(const std::string& cause);
    void LoadItemCompositeConfigs();
    void LoadDropConfigs(const std::string& key, std::map<int, DropConfig>& table,
                         const std::string& loadingText, const std::string& failText,
                         const std::string& doneText, const std::string& mismatchText);
};
