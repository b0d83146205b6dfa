// Owns the player's save record: reads it from the preference store at start-up (an
// unreadable text is kept aside as a dated "UserDatas.corrupt." backup and a new record
// begins; lists of the wrong length are mended), writes it back at fixed moments (first start,
// the application going to the background or quitting, the P key, level changes, skin and gift
// changes; during a sandbox game each of them saves the world with it, in one write), and
// offers the operations on gold, level, tutorial, skins, recipes, gifts, wheel counters and
// the current mode's 21-slot inventory. Gold totals and inventory changes are published on
// streams. Indexes outside a list are refused (logged), never followed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/rx/Disposable.hpp"
#include "engine/rx/Subject.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/data/ItemData.hpp"
#include "game/data/UserData.hpp"

class GameService;
class ItemService;
class MapService;

class UserDataService : public ServiceBase {
  public:
    static constexpr const char* kUserDataKey = "UserDatas";

    ~UserDataService() override;

    UserData userData;
    std::map<int, int> levelRewardDIC;
    ItemService* itemService = nullptr;
    GameService* gameService = nullptr;
    MapService* mapService = nullptr;
    engine::Subject<bool> itemListOnChangeed;
    engine::Subject<int> goldChangeSubject;

    void Init() override;
    void OnStart() override;

    // The record as stored: the JSON text SaveUserData writes.
    static std::string SerializeUserData(const UserData& data);
    void SaveUserData();
    engine::Subject<int>& SubGoldChange() { return goldChangeSubject; }
    engine::Subject<bool>& SubOnItemListChange() { return itemListOnChangeed; }

    int GetGold() const { return userData.gold; }
    bool GoldCompare(int value) const { return userData.gold >= value; }
    // Adds a non-negative value; subtracts a negative one only when that much gold is held.
    void AddOnSubGold(int value);

    int GetLevel() const { return userData.level; }
    void AddOnSubLevel(int level);
    int GetLevelReward(int level) const;
    void GetCurrentLevelReward();

    void SetGuideStep(int value);

    void UnlockSkin(int value);
    void SetCurrentSelectSkin(int value);

    void UnlockBlock(int blockID);

    int GetGiftWatchADSCount(int giftType) const;
    int AddGiftWatchADSCount(int giftType, int value);
    void ReSetGiftWatchADSCount();
    bool GetGiftState(int giftType) const;
    bool SetGiftState(int giftType, bool value);
    void ReSetGiftState();
    // Both resets above with a single save, as a sandbox game begins.
    void ReSetGifts();

    int GetTurntableStep(int id) const;
    void AddTurntableStep(int id);

    // --- Inventory of the mode being played (sandbox list while the game is a sandbox) ---
    std::vector<ItemData>& CurrentModeItemData();
    // Replaces the current mode's list; it is mended to 21 slots if it has another length.
    void SetCurrentModeItemData(std::vector<ItemData> items);
    bool AddItem(int itemID, int count);
    void SubItem(int itemID, int count);
    void SubItem(const ItemData& data, int count) { SubItem(data.id, count); }
    void ReplaceItemData(int xIndex, int yIndex);
    void ClearItemData(bool isSandbox);
    int GetCurrentSelectID() const { return userData.curSelectItemID; }
    void SetCurrentSelectItemID(int id);
    ItemData GetCurrentSelectItemData();

  private:
    void ReadUserData();
    void RepairUnknownIds();
    void LoadLevelRewardConfig();

    engine::CompositeDisposable saveMoments;
};
