/*
 * Keeps the player's save record in shape: sets its defaults, turns it into JSON and back, and
 * mends what a stored text got wrong. Mending comes in three steps. FromJson reads over the
 * defaults and corrects single values, RepairLists then brings lists, level and selection within
 * bounds, and RepairIds, which needs the game's tables, removes ids they do not know. Each step
 * reports how much of the player's was lost, apart from what was merely corrected, so that the
 * caller can decide whether to keep the stored text. Log lines follow the same split between
 * repair and loss.
 */
#include "game/data/UserData.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/Log.hpp"
#include "game/core/JsonFieldReader.hpp"

namespace {

// A repair that loses nothing of the player's: the game could not hold the value, and the
// mended one is all it ever meant (a list padded to its slots, a negative counter).
void LogRepair(const std::string& what) {
    engine::Log::Info("Save repaired: " + what);
}

// A repair that throws something of the player's away; the caller keeps the stored text.
void LogLoss(const std::string& what) {
    engine::Log::Error("Save repaired: " + what);
}

// Padding loses nothing; cutting loses only entries that held more than the fill.
template <class T>
int RepairLength(std::vector<T>& list, size_t length, const T& fill, const char* name) {
    if (list.size() == length) {
        return 0;
    }
    // The size test has to come first: for a list shorter than `length`, the start of the any_of
    // range would lie past the end. Gift counts {1, 0, 4} cut to 2 lose the 4 and count as a loss;
    // {1, 0, 0} is cut as a plain repair.
    const bool loses =
        list.size() > length && std::any_of(list.begin() + static_cast<std::ptrdiff_t>(length),
                                            list.end(), [&](const T& e) { return e != fill; });
    (loses ? LogLoss : LogRepair)(std::string(name) + " length " + std::to_string(list.size()) +
                                  " -> " + std::to_string(length));
    // One call covers both directions: it appends copies of `fill` or drops the tail. The entries
    // within `length` keep their index, which is what the game reads them by.
    list.resize(length, fill);
    // A cut list counts as one loss however many filled entries went with it.
    return loses ? 1 : 0;
}

// Rescues items from slots past the last one before the list is cut. With 23 slots, items at
// indexes 21 and 22 and only index 5 free, the first moves to 5 and the second is dropped, so 1 is
// returned. Lower extra slots are served first.
int RepairInventory(std::vector<ItemData>& slots, const char* name) {
    const size_t length = UserData::kItemSlotCount;
    int lost = 0;
    if (slots.size() > length) {
        for (size_t extra = length; extra < slots.size(); ++extra) {
            if (!slots[extra].HasData()) {
                continue;
            }
            // The search stops at `length`, so an item is not moved into another slot that is
            // about to be cut.
            auto free = std::find_if(slots.begin(), slots.begin() + length,
                                     [](const ItemData& s) { return !s.HasData(); });
            if (free == slots.begin() + length) {
                LogLoss(std::string(name) + " bag full, item dropped " +
                        std::to_string(slots[extra].id) + " x" +
                        std::to_string(slots[extra].count));
                // The dropped item is counted here, and its slot is emptied before RepairLength
                // looks for tail entries that differ from a blank one.
                slots[extra].SetDataEmpty();
                ++lost;
                continue;
            }
            *free = slots[extra];
            slots[extra].SetDataEmpty();
        }
    }
    return lost + RepairLength(slots, length, ItemData{}, name);
}

}  // namespace

// The constructor relies on this alone, as the plain members have no initialisers of their own: a
// new member left out here would start with an indeterminate value. The lists get their full
// lengths, so a stored text that lacks one still yields a usable record.
void UserData::ReSetData() {
    firstEnterLevel = true;
    firstEnterSandbox = true;
    firstClickTips = true;
    levelModeGuideComplete = false;
    sandBoxGuidComplete = false;
    isNewUserOnAddItem = true;
    guideComplete = false;
    guideStep = 1;
    currentSkin = 0;
    hasSkins = {0};
    UnlockBlocks.clear();
    gold = 0;
    levelHP = 20.0f;
    level = 1;
    curSelectItemID = 0;
    itemDatas.assign(kItemSlotCount, ItemData{});
    sandBoxItemDatas.assign(kItemSlotCount, ItemData{});
    giftWatchADSCounts = {0, 0};
    giftStates = {true, true};
    turntableStep.assign(kTurntableCount, 0);
}

// The keys have to match those in FromJson letter for letter, odd spellings included; a key
// changed on one side would bring that member back as its default.
engine::Json UserData::ToJson() const {
    auto slots = [](const std::vector<ItemData>& list) {
        engine::Json a = engine::Json::array();
        // Empty slots are written too, because an item's place in the array is its slot index.
        for (const ItemData& s : list) {
            a.push_back(s.ToJson());
        }
        return a;
    };
    engine::Json j = engine::Json::object();
    j["firstEnterLevel"] = firstEnterLevel;
    j["firstEnterSandbox"] = firstEnterSandbox;
    j["firstClickTips"] = firstClickTips;
    j["levelModeGuideComplete"] = levelModeGuideComplete;
    j["sandBoxGuidComplete"] = sandBoxGuidComplete;
    j["isNewUserOnAddItem"] = isNewUserOnAddItem;
    j["guideComplete"] = guideComplete;
    j["guideStep"] = guideStep;
    j["currentSkin"] = currentSkin;
    j["hasSkins"] = hasSkins;
    j["UnlockBlocks"] = UnlockBlocks;
    j["gold"] = gold;
    j["levelHP"] = engine::FloatToJsonNumber(levelHP);
    j["level"] = level;
    j["curSelectItemID"] = curSelectItemID;
    j["itemDatas"] = slots(itemDatas);
    j["sandBoxItemDatas"] = slots(sandBoxItemDatas);
    j["giftWatchADSCounts"] = giftWatchADSCounts;
    j["giftStates"] = giftStates;
    j["turntableStep"] = turntableStep;
    return j;
}

// The names are the twenty keys ToJson writes, plus `id` and `count`, which belong to the ItemData
// entries inside the two inventories.
engine::Json UserData::ParseText(std::string_view text) {
    return engine::ParseRecordText(text, {"firstEnterLevel",
                                          "firstEnterSandbox",
                                          "firstClickTips",
                                          "levelModeGuideComplete",
                                          "sandBoxGuidComplete",
                                          "isNewUserOnAddItem",
                                          "guideComplete",
                                          "guideStep",
                                          "currentSkin",
                                          "hasSkins",
                                          "UnlockBlocks",
                                          "gold",
                                          "levelHP",
                                          "level",
                                          "curSelectItemID",
                                          "itemDatas",
                                          "sandBoxItemDatas",
                                          "giftWatchADSCounts",
                                          "giftStates",
                                          "turntableStep",
                                          "id",
                                          "count"});
}

// `level` and `curSelectItemID` are taken as stored, and list lengths are not checked, so
// RepairLists has to run on the result before the game uses it.
UserData UserData::FromJson(const engine::Json& j, int& typeErrors) {
    UserData d;
    JsonFieldReader r(j, "UserData");
    r.Read("firstEnterLevel", d.firstEnterLevel);
    r.Read("firstEnterSandbox", d.firstEnterSandbox);
    r.Read("firstClickTips", d.firstClickTips);
    r.Read("levelModeGuideComplete", d.levelModeGuideComplete);
    r.Read("sandBoxGuidComplete", d.sandBoxGuidComplete);
    r.Read("isNewUserOnAddItem", d.isNewUserOnAddItem);
    r.Read("guideComplete", d.guideComplete);
    r.Read("guideStep", d.guideStep);
    r.Read("currentSkin", d.currentSkin);
    r.Read("hasSkins", d.hasSkins);
    r.Read("UnlockBlocks", d.UnlockBlocks);
    r.Read("gold", d.gold);
    if (d.gold < 0) {
        LogRepair("gold " + std::to_string(d.gold) + " -> 0");
        d.gold = 0;
    }
    r.Read("levelHP", d.levelHP);
    if (d.levelHP <= 0.0f) {
        // A level game would start with a dead player.
        LogRepair("levelHP " + std::to_string(d.levelHP));
        // Taken from a fresh record, so the default of 20 stays defined in ReSetData only.
        d.levelHP = UserData().levelHP;
    }
    r.Read("level", d.level);
    r.Read("curSelectItemID", d.curSelectItemID);
    r.ReadList<ItemData>("itemDatas", d.itemDatas, ItemData::FromJson);
    r.ReadList<ItemData>("sandBoxItemDatas", d.sandBoxItemDatas, ItemData::FromJson);
    r.Read("giftWatchADSCounts", d.giftWatchADSCounts);
    r.Read("giftStates", d.giftStates);
    r.Read("turntableStep", d.turntableStep);
    // The pairs hold pointers into `d`, so the loop corrects the record itself and not copies.
    for (auto [name, counters] : {std::pair{"giftWatchADSCounts", &d.giftWatchADSCounts},
                                  std::pair{"turntableStep", &d.turntableStep}}) {
        for (int& counter : *counters) {
            if (counter < 0) {
                LogRepair(std::string(name) + " " + std::to_string(counter) + " -> 0");
                counter = 0;
            }
        }
    }
    // Runs before RepairLists, so a slot emptied here can take in an item from beyond the last
    // slot.
    for (auto [name, slots] : {std::pair{"itemDatas", &d.itemDatas},
                               std::pair{"sandBoxItemDatas", &d.sandBoxItemDatas}}) {
        for (ItemData& slot : *slots) {
            if (slot.HasData() && slot.count <= 0) {
                LogRepair(std::string(name) + " " + std::to_string(slot.id) + " x" +
                          std::to_string(slot.count) + " -> empty");
                slot.SetDataEmpty();
            }
        }
    }
    // Counts read errors only; the corrections above are not added, since they cost the player
    // nothing.
    typeErrors = r.errors();
    return d;
}

int UserData::RepairIds(const std::function<bool(int)>& isItem,
                        const std::function<bool(int)>& isSkin,
                        const std::function<bool(int)>& isRecipe) {
    int lost = 0;
    if (isItem) {
        for (auto [name, slots] : {std::pair{"itemDatas", &itemDatas},
                                   std::pair{"sandBoxItemDatas", &sandBoxItemDatas}}) {
            for (ItemData& slot : *slots) {
                if (slot.HasData() && !isItem(slot.id)) {
                    LogLoss(std::string(name) + " unknown item " + std::to_string(slot.id));
                    slot.SetDataEmpty();
                    ++lost;
                }
            }
        }
    }
    if (isSkin) {
        // Skin 0 is exempt whatever the table says, as it is the fallback for the worn skin.
        auto unknown = [&](int id) { return id != 0 && !isSkin(id); };
        for (int id : hasSkins) {
            if (unknown(id)) {
                LogLoss("hasSkins unknown skin " + std::to_string(id));
                ++lost;
            }
        }
        std::erase_if(hasSkins, unknown);
        // Has to follow the erase, so that a skin just removed also fails the ownership test. With
        // skins {0, 3, 9}, 9 worn and unknown, the list becomes {0, 3}, skin 0 is worn and one
        // loss is counted.
        if (unknown(currentSkin) ||
            std::find(hasSkins.begin(), hasSkins.end(), currentSkin) == hasSkins.end()) {
            // Wearing skin 0 instead takes nothing away: an unknown skin was counted above.
            LogRepair("currentSkin " + std::to_string(currentSkin) + " -> 0");
            currentSkin = 0;
        }
    }
    if (isRecipe) {
        // Unlike skins, recipes have no exempt id.
        auto unknown = [&](int id) { return !isRecipe(id); };
        for (int id : UnlockBlocks) {
            if (unknown(id)) {
                LogLoss("UnlockBlocks unknown recipe " + std::to_string(id));
                ++lost;
            }
        }
        std::erase_if(UnlockBlocks, unknown);
    }
    return lost;
}

// Running it on a sound record changes nothing, so it may be called again whenever a list was
// replaced. Only the length repairs add to the result; the corrections below are logged without
// being counted.
int UserData::RepairLists() {
    int lost = RepairInventory(itemDatas, "itemDatas") +
               RepairInventory(sandBoxItemDatas, "sandBoxItemDatas") +
               RepairLength(giftWatchADSCounts, kGiftCount, 0, "giftWatchADSCounts") +
               RepairLength(turntableStep, kTurntableCount, 0, "turntableStep") +
               RepairLength(giftStates, kGiftCount, true, "giftStates");
    if (curSelectItemID < 0 || curSelectItemID >= kItemBarSlotCount) {
        LogRepair("curSelectItemID " + std::to_string(curSelectItemID));
        // With seven bar slots the range is 0 to 6, so -2 becomes 0 and 9 becomes 6.
        curSelectItemID = std::clamp(curSelectItemID, 0, kItemBarSlotCount - 1);
    }
    if (level < 1) {
        LogRepair("level " + std::to_string(level) + " -> 1");
        level = 1;
    }
    if (std::find(hasSkins.begin(), hasSkins.end(), 0) == hasSkins.end()) {
        LogRepair("hasSkins lacks skin 0");
        // Put at the front, where a new record has it.
        hasSkins.insert(hasSkins.begin(), 0);
    }
    return lost;
}
