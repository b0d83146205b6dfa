// The lucky wheel: eight slots, each with its own sequence of reward rows. A slot's current
// row is the one its win counter (in the save record) points at, the last row once the
// counter has passed the end. A spin draws a slot by the current rows' weights and remembers
// it; the grant then pays that row's rewards (gold, a skin, a recipe unlock) and moves the
// slot on. Also gives the icon and number each slot and each reward shows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/core/ServiceBase.hpp"
#include "game/data/TurntableConfig.hpp"

class ItemService;
class UserDataService;

class TurntableService : public ServiceBase {
  public:
    static constexpr int turntableCount = 8;

    std::map<int, std::vector<TurntableConfig>> turntableConfigsDIC;
    TurntableAssetConfigs turntableAssetConfigs;
    UserDataService* userDataService = nullptr;
    ItemService* itemService = nullptr;
    int asyncLoadDoneCount = 0;
    int turntableResult = -1;

    void Init() override;
    void OnStart() override;

    // The rewards of slot `itemID`'s current row; null (logged) when the slot has no rows.
    const std::vector<std::string>* GetTurntableItemRewards(int itemID) const;
    // The icon (empty: none) and number shown on slot `id` of the wheel.
    void GetTurntableItemRewardsIconAndCount(int id, std::string& sprite, int& count) const;
    // One icon and one number per reward string, for the reward panel.
    void GetTurntableItemRewardsInfo(const std::vector<std::string>& rewards,
                                     std::vector<std::string>& sprites,
                                     std::vector<int>& count) const;
    // The draw: the slot (its rewards in `rewards`), remembered for the grant; -1 (logged) when
    // no current row has weight.
    int GetTurntableResult(std::vector<std::string>& rewards);
    // The grant of the remembered slot; nothing when none is drawn.
    void GetTurntableResult();

    // The current row of a slot; null when the slot has no rows.
    const TurntableConfig* CurrentRow(int slot) const;

  private:
    void CountLoad();
    // The block sprite of the recipe at position `recipeID` (from 1): its result's sprite.
    std::string RecipeSprite(int recipeID) const;
    static std::string SpriteAt(const std::vector<std::string>& list, int index);
};
