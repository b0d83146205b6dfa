/*
 * Owns the live save record and is the way other code changes gold, level, skins, gifts, wheel
 * counters and items. Init reads the record from the preferences and starts loading the level
 * rewards; OnStart fetches the other services, checks the stored ids against their tables and sets
 * up the moments at which the record is saved. Some changes save at once, while others stay in
 * memory until the next save, so a caller must know which kind it uses. Inventory calls work on
 * the list of the current mode, sandbox or level. Gold changes and added or removed items are
 * announced through subjects.
 */
#include "game/data/UserDataService.hpp"

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/JsonFieldReader.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/LevelRewardConfig.hpp"
#include "game/data/SkinServices.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/MapService.hpp"

namespace {

// Slots and counters are reached by index from the windows; a bad index is a caller's fault
// that must not reach outside the list.
bool InRange(int index, size_t size, const char* what) {
    // A bad index is logged and each caller then answers with its own neutral value, 0, false or
    // an empty item. For the eight wheel counters 7 passes, while 8 and -1 do not.
    if (index >= 0 && static_cast<size_t>(index) < size) {
        return true;
    }
    engine::Log::Error(std::string("Save index out of range: ") + what + " " +
                       std::to_string(index));
    return false;
}

// Adds in long long so that two ints cannot overflow, then limits the sum: 2147483000 + 1000 gives
// 2147483647. `low` is the caller's floor and must itself fit an int, or the cast back would
// change the value.
int ClampedSum(long long a, long long b, long long low) {
    return static_cast<int>(
        std::clamp(a + b, low, static_cast<long long>(std::numeric_limits<int>::max())));
}

}  // namespace

UserDataService::~UserDataService() {
    // The callbacks added in OnStart capture `this`, so they must not outlive the service.
    saveMoments.Dispose();
}

void UserDataService::Init() {
    // Cleared before the load starts, because the load's callback sets it.
    asyncLoadDone = false;
    ReadUserData();
    LoadLevelRewardConfig();
}

void UserDataService::ReadUserData() {
    engine::PreferenceStore& prefs = engine::Engine::Current().prefs();
    // No stored key means a new player: defaults are used and there is nothing to back up.
    if (!prefs.HasKey(kUserDataKey)) {
        userData = UserData();
        return;
    }
    std::string text = prefs.GetString(kUserDataKey);
    engine::Json stored = UserData::ParseText(text);
    if (!stored.is_object()) {
        // The copy has to be made now, as the next save writes the new record under the same key.
        std::string backup = engine::StoreBackups::Keep(prefs, kUserDataKey, text);
        engine::Log::Error("User data unreadable, the original kept as " + backup +
                           ", starting a new save");
        userData = UserData();
        return;
    }
    int lost = 0;
    // FromJson assigns `lost` rather than adding to it, so the list losses can only be added
    // afterwards.
    userData = UserData::FromJson(stored, lost);
    lost += userData.RepairLists();
    // Repairs that lose nothing were logged as such and need no backup or word to the player.
    if (lost > 0) {
        // The members that could not be read keep their defaults; the original text is kept
        // so that nothing of the player's progress is lost for good.
        std::string backup = engine::StoreBackups::Keep(prefs, kUserDataKey, text);
        engine::Log::Error("User data partly unreadable, the original kept as " + backup);
    }
}

// Needs `itemService`, so it runs from OnStart and not from Init. A check left unset here is an
// empty function, and RepairIds skips that part.
void UserDataService::RepairUnknownIds() {
    SkinServices* skins = GameLanuncher::Ins()->GetService<SkinServices>();
    // A table that failed to load knows no id at all; it judges nothing.
    std::function<bool(int)> isItem;
    std::function<bool(int)> isRecipe;
    std::function<bool(int)> isSkin;
    if (itemService && !itemService->itemConfigDIC.empty()) {
        isItem = [this](int id) { return itemService->GetItemConfig(id) != nullptr; };
    }
    if (itemService && !itemService->itemCompositesConfigs.empty()) {
        isRecipe = [this](int id) {
            const auto& recipes = itemService->itemCompositesConfigs;
            // Recipes are matched by their ID field, not by their position in the table.
            return std::any_of(recipes.begin(), recipes.end(),
                               [id](const ItemCompositeConfig& r) { return r.ID == id; });
        };
    }
    if (skins && !skins->skinInstances.empty()) {
        isSkin = [skins](int id) {
            // A skin id is an index into the instances: with five of them, 0 to 4 are known.
            return id >= 0 && static_cast<size_t>(id) < skins->skinInstances.size();
        };
    }
    engine::PreferenceStore& prefs = engine::Engine::Current().prefs();
    // RepairIds does the repair, so it must stay the left operand; after the key test it would be
    // skipped for a record not yet stored. The backup takes the text still in the preferences,
    // which is why this has to run before anything saves the repaired record.
    if (userData.RepairIds(isItem, isSkin, isRecipe) > 0 && prefs.HasKey(kUserDataKey)) {
        std::string backup =
            engine::StoreBackups::Keep(prefs, kUserDataKey, prefs.GetString(kUserDataKey));
        engine::Log::Error("User data holds unknown items or skins, the original kept as " +
                           backup);
    }
}

void UserDataService::LoadLevelRewardConfig() {
    levelRewardDIC.clear();
    engine::Log::Info("UserDataService 开始加载闯关奖励配置");
    engine::Engine::Current().assets().LoadAssetAsync(
        "LevelRewardConfig", [this](bool ok, const engine::Asset& asset) {
            if (!ok) {
                engine::Log::Error("加载闯关奖励配置失败");
            } else {
                engine::Log::Info("UserDataService 闯关奖励配置加载完毕");
                for (const LevelRewardConfig& c :
                     LevelRewardConfigArray::FromJson(asset.Parse(), asset.path).configs) {
                    // If a level appears twice, the later row wins.
                    levelRewardDIC[c.Level] = c.RewardCount;
                }
            }
            // Set after a failure too, so it means finished, not succeeded. With an empty table
            // GetLevelReward answers 0.
            asyncLoadDone = true;
        });
}

void UserDataService::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    itemService = launcher->GetService<ItemService>();
    mapService = launcher->GetService<MapService>();
    // Comes after the services are fetched and before the first possible save below, which would
    // overwrite the text to be backed up.
    RepairUnknownIds();
    // On a first start only the flag is cleared and saved; the tutorial fields stay as they are
    // until a later start.
    if (userData.isNewUserOnAddItem) {
        userData.isNewUserOnAddItem = false;
        SaveUserData();
    } else if (userData.level > 1) {
        // A player beyond the first level never sees the tutorial again.
        userData.guideComplete = true;
        userData.guideStep = 6;
        userData.levelModeGuideComplete = true;
    }
    engine::Engine& eng = engine::Engine::Current();
    saveMoments.Add(engine::EveryUpdate([this] {
        if (engine::Input::GetKeyDown(engine::KeyCode::P)) {
            engine::Log::Info("保存用户数据");
            SaveUserData();
        }
    }));
    // Saves on going into the background as well, since a paused app may be ended without a quit
    // event.
    saveMoments.Add(eng.applicationPause().Subscribe([this](const bool& paused) {
        if (paused) {
            SaveUserData();
        }
    }));
    saveMoments.Add(
        eng.applicationQuit().Subscribe([this](const engine::Unit&) { SaveUserData(); }));
}

std::string UserDataService::SerializeUserData(const UserData& data) {
    return data.ToJson().dump();
}

void UserDataService::SaveUserData() {
    // During a sandbox game the world is written with the record, so the two always agree.
    if (mapService && mapService->SaveSandBoxGame()) {
        return;
    }
    if (!engine::Engine::Current().prefs().SetString(kUserDataKey, SerializeUserData(userData))) {
        engine::Log::Error("Saving the user data failed");
    }
}

// A cost higher than the gold held is refused whole, with no change and no notice: with 30 gold,
// -50 does nothing and -30 leaves 0. Nothing is returned, so callers must compare the gold
// themselves first. The value is widened before it is negated because the lowest int has no
// positive counterpart. The change is not saved here.
void UserDataService::AddOnSubGold(int value) {
    if (value < 0 && userData.gold < -static_cast<long long>(value)) {
        return;
    }
    userData.gold = ClampedSum(userData.gold, value, 0);
    goldChangeSubject.OnNext(userData.gold);
}

// `level` is a step, not a target: above 0 counts as a win, 0 or less as a failure. The event name
// and the reward belong to the level just played, so both are taken before the level moves.
// Winning level 4 with a step of 1 pays the reward of 4, reports 4 and ends at 5. The closing save
// covers the gold as well.
void UserDataService::AddOnSubLevel(int level) {
    std::string before = SDKManager::GetGAIntString(userData.level);
    if (level > 0) {
        GetCurrentLevelReward();
        SendGAEvent("LevelCompente_" + before);
    } else {
        SendGAEvent("LevelFail_" + before);
    }
    userData.level = ClampedSum(userData.level, level, 1);
    SaveUserData();
}

int UserDataService::GetLevelReward(int level) const {
    auto it = levelRewardDIC.find(level);
    return it == levelRewardDIC.end() ? 0 : it->second;
}

void UserDataService::GetCurrentLevelReward() {
    // A reward of 0 leaves the gold as it is but still notifies the subscribers.
    AddOnSubGold(GetLevelReward(userData.level));
}

void UserDataService::SetGuideStep(int value) {
    userData.guideStep = value;
    // Steps 4 and up complete the guide; going back to a lower step does not clear the flag. The
    // change stays in memory.
    if (value > 3) {
        userData.guideComplete = true;
    }
}

void UserDataService::UnlockSkin(int value) {
    auto& owned = userData.hasSkins;
    if (std::find(owned.begin(), owned.end(), value) != owned.end()) {
        return;
    }
    owned.push_back(value);
    SaveUserData();
}

// A skin has to be unlocked first; a request for one not owned is ignored without a log line.
void UserDataService::SetCurrentSelectSkin(int value) {
    auto& owned = userData.hasSkins;
    if (std::find(owned.begin(), owned.end(), value) == owned.end()) {
        return;
    }
    userData.currentSkin = value;
    SaveUserData();
}

// Adds the id once and, unlike UnlockSkin, does not save, so the unlock reaches storage with the
// next save.
void UserDataService::UnlockBlock(int blockID) {
    auto& unlocked = userData.UnlockBlocks;
    if (std::find(unlocked.begin(), unlocked.end(), blockID) == unlocked.end()) {
        unlocked.push_back(blockID);
    }
}

int UserDataService::GetGiftWatchADSCount(int giftType) const {
    const auto& counts = userData.giftWatchADSCounts;
    return InRange(giftType, counts.size(), "giftWatchADSCounts") ? counts[giftType] : 0;
}

int UserDataService::AddGiftWatchADSCount(int giftType, int value) {
    auto& counts = userData.giftWatchADSCounts;
    if (!InRange(giftType, counts.size(), "giftWatchADSCounts")) {
        return 0;
    }
    counts[giftType] = ClampedSum(counts[giftType], value, std::numeric_limits<int>::min());
    return counts[giftType];
}

void UserDataService::ReSetGiftWatchADSCount() {
    userData.giftWatchADSCounts.assign(UserData::kGiftCount, 0);
    SaveUserData();
}

bool UserDataService::GetGiftState(int giftType) const {
    const auto& states = userData.giftStates;
    return InRange(giftType, states.size(), "giftStates") && states[giftType];
}

bool UserDataService::SetGiftState(int giftType, bool value) {
    auto& states = userData.giftStates;
    if (!InRange(giftType, states.size(), "giftStates")) {
        return false;
    }
    states[giftType] = value;
    return value;
}

void UserDataService::ReSetGiftState() {
    userData.giftStates.assign(UserData::kGiftCount, true);
    SaveUserData();
}

// Resets both lists with a single save, where the two separate resets would write twice.
void UserDataService::ReSetGifts() {
    userData.giftWatchADSCounts.assign(UserData::kGiftCount, 0);
    userData.giftStates.assign(UserData::kGiftCount, true);
    SaveUserData();
}

int UserDataService::GetTurntableStep(int id) const {
    const auto& steps = userData.turntableStep;
    return InRange(id, steps.size(), "turntableStep") ? steps[id] : 0;
}

// The counter may run past the slot's last row, where the wheel stays on that row. It is not saved
// here.
void UserDataService::AddTurntableStep(int id) {
    auto& steps = userData.turntableStep;
    if (InRange(id, steps.size(), "turntableStep")) {
        steps[id] = ClampedSum(steps[id], 1, 0);
    }
}

// The list is chosen anew at each call, so the reference should not be kept across a mode change.
// Without a game service the level inventory is used.
std::vector<ItemData>& UserDataService::CurrentModeItemData() {
    return gameService && gameService->isSandBox ? userData.sandBoxItemDatas : userData.itemDatas;
}

void UserDataService::SetCurrentModeItemData(std::vector<ItemData> items) {
    CurrentModeItemData() = std::move(items);
    // Restores the 21 slots: a shorter list is padded, and items beyond the end move into free
    // slots.
    userData.RepairLists();
}

bool UserDataService::AddItem(int itemID, int count) {
    const ItemConfig* config = itemService ? itemService->GetItemConfig(itemID) : nullptr;
    if (!config || count <= 0) {
        return false;
    }
    std::vector<ItemData>& slots = CurrentModeItemData();
    auto firstEmpty = [&slots] {
        return std::find_if(slots.begin(), slots.end(),
                            [](const ItemData& s) { return !s.HasData(); });
    };
    bool added = false;
    // A stackable item uses one slot whatever the count; other items take one slot per piece.
    if (config->Stacked == 1) {
        auto slot = std::find_if(slots.begin(), slots.end(),
                                 [itemID](const ItemData& s) { return s.id == itemID; });
        if (slot == slots.end()) {
            slot = firstEmpty();
        }
        if (slot == slots.end()) {
            return false;
        }
        // HasData is asked before the id is written, while the slot still shows its old state. A
        // stack of 10 given 5 becomes 15, and a fresh slot starts from 0.
        slot->count = ClampedSum(slot->HasData() ? slot->count : 0, count, 0);
        slot->id = itemID;
        added = true;
    } else {
        for (int piece = 0; piece < count; ++piece) {
            auto slot = firstEmpty();
            if (slot == slots.end()) {
                // A full bag ends the loop but keeps what was placed: 5 pieces with 3 free slots
                // add 3, and the result is still true.
                break;
            }
            *slot = ItemData{itemID, 1};
            added = true;
        }
    }
    itemListOnChangeed.OnNext(true);
    return added;
}

// Takes from the first slot holding the item and does not carry a remainder to another. Removing 5
// from a slot of 3 gives -2, which empties the slot.
void UserDataService::SubItem(int itemID, int count) {
    std::vector<ItemData>& slots = CurrentModeItemData();
    auto slot = std::find_if(slots.begin(), slots.end(),
                             [itemID](const ItemData& s) { return s.HasData() && s.id == itemID; });
    if (slot == slots.end()) {
        return;
    }
    slot->count =
        ClampedSum(slot->count, -static_cast<long long>(count), std::numeric_limits<int>::min());
    if (slot->count <= 0) {
        slot->SetDataEmpty();
    }
    itemListOnChangeed.OnNext(true);
}

void UserDataService::ReplaceItemData(int xIndex, int yIndex) {
    std::vector<ItemData>& slots = CurrentModeItemData();
    if (!InRange(xIndex, slots.size(), "ReplaceItemData") ||
        !InRange(yIndex, slots.size(), "ReplaceItemData")) {
        return;
    }
    std::swap(slots[xIndex], slots[yIndex]);
}

// The inventory is picked by the argument, not by the current mode. The slots are emptied in
// place, so the list keeps its length.
void UserDataService::ClearItemData(bool isSandbox) {
    auto& slots = isSandbox ? userData.sandBoxItemDatas : userData.itemDatas;
    for (ItemData& slot : slots) {
        slot.SetDataEmpty();
    }
}

void UserDataService::SetCurrentSelectItemID(int id) {
    userData.curSelectItemID = std::clamp(id, 0, UserData::kItemBarSlotCount - 1);
}

ItemData UserDataService::GetCurrentSelectItemData() {
    const std::vector<ItemData>& slots = CurrentModeItemData();
    int index = userData.curSelectItemID;
    return InRange(index, slots.size(), "curSelectItemID") ? slots[index] : ItemData{};
}
