// The player's save record. Its twenty members are stored, in this order and spelling, as one
// JSON object; a stored text missing members keeps their defaults (those of a new record,
// ReSetData). The game indexes the lists by slot, so RepairLists brings every list back to the
// length the game needs before anything reads it: 21 slots per inventory, 2 gift entries and
// 8 wheel counters.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Json.hpp"
#include "game/data/ItemData.hpp"

struct UserData {
    static constexpr int kItemSlotCount = 21;
    static constexpr int kItemBarSlotCount = 7;
    static constexpr int kGiftCount = 2;
    static constexpr int kTurntableCount = 8;

    bool firstEnterLevel;
    bool firstEnterSandbox;
    bool firstClickTips;
    bool levelModeGuideComplete;
    bool sandBoxGuidComplete;
    bool isNewUserOnAddItem;
    bool guideComplete;
    int guideStep;
    int currentSkin;
    std::vector<int> hasSkins;
    std::vector<int> UnlockBlocks;
    int gold;
    float levelHP;
    int level;
    int curSelectItemID;
    std::vector<ItemData> itemDatas;
    std::vector<ItemData> sandBoxItemDatas;
    std::vector<int> giftWatchADSCounts;
    std::vector<bool> giftStates;
    std::vector<int> turntableStep;

    UserData() { ReSetData(); }
    void ReSetData();

    engine::Json ToJson() const;
    // The stored text, parsed in time linear in its length; discarded when it is not JSON.
    static engine::Json ParseText(std::string_view text);
    // Reads a stored record over the defaults; `typeErrors` counts the members (or list
    // elements) that had the wrong type and kept their defaults: what the player lost. Values
    // the game cannot hold are mended without loss and logged as repairs (negative gold or
    // counters to 0, a slot with no items emptied, a player's health of 0 or less to the
    // default, a level below 1 to 1).
    static UserData FromJson(const engine::Json& j, int& typeErrors);
    // Once the tables are in: slots holding an item the item table does not know are emptied,
    // unknown skins leave `hasSkins` (skin 0 stays) and the selection falls back to skin 0 when
    // it is unknown or not owned, unknown recipes leave `UnlockBlocks`. A null check skips its
    // part. Returns the number of things thrown away (items, skins, recipes); every repair is
    // logged.
    int RepairIds(const std::function<bool(int)>& isItem, const std::function<bool(int)>& isSkin,
                  const std::function<bool(int)>& isRecipe);
    // Lists padded (with default entries) or cut to their lengths, the selected slot kept on
    // the item bar, the level at least 1 and skin 0 owned; each repair is logged. Items in
    // inventory slots past the last one move into free slots rather than being dropped.
    // Returns the number of things lost: items that found no free slot and cut entries that
    // held a value.
    int RepairLists();
};
