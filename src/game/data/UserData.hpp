// The player's save record. Its twenty members are stored, in this order and spelling, as one
// JSON object; a stored text missing members keeps their defaults (those of a new record,
// ReSetData). The game indexes the lists by slot, so RepairLists brings every list back to the
// length the game needs before anything reads it: 21 slots per inventory, 2 gift entries and
// 8 wheel counters.
#pragma once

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
    // Reads a stored record over the defaults; `typeErrors` counts the members (or list
    // elements) that had the wrong type and kept their defaults (each logged).
    static UserData FromJson(const engine::Json& j, int& typeErrors);
    // Lists padded (with default entries) or cut to their lengths, the selected slot kept on
    // the item bar, the level at least 1 and skin 0 owned; each repair is logged. Items in
    // inventory slots past the last one move into free slots rather than being dropped.
    // Returns the number of repairs.
    int RepairLists();
};
