// The autoplayer's sandbox errands: wood, the workbench, a sword, a torch, meat cooked, wool
// for a bed, and the bed slept in at night. Part of AutoplayInputSource; everything here ends
// in keys, taps, drags and wheel turns, as the rest of it does.
#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "game/autoplay/AutoplayInputSource.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_CompositeItem.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/world/BackGroupManager.hpp"

using engine::KeyCode;
using engine::Vector2;

namespace {

// The HUD's sleep takes two seconds from lying down to getting up; the key waits a little
// longer before it is pressed again.
constexpr float kSleepSeconds = 3.0f;
// Planks per log, and what the workbench, the sword and the sticks for torches take.
constexpr int kPlanksPerLog = 4;
constexpr int kPlanksForBench = 4;
constexpr int kPlanksForSword = 3;
constexpr int kPlanksForSticks = 2;
// Raw meat is taken to the bench once there is this much of it.
constexpr int kMeatToCook = 2;
// Grass seeds: three make a meal by hand.
constexpr int kSeeds = 309;
constexpr int kSeedsForMeal = 3;
constexpr int kSeedMeal = 305;
constexpr int kWoodenSword = 101;
constexpr int kStoneSword = 102;
// The stone sword strikes this hard; a weaker one is replaced once there is stone for it.
constexpr float kStoneSwordPower = 10.0f;
// A wheel notch scrolls a list by this many pixels; a hand rolls a few at once.
constexpr float kNotchPixels = 40.0f;
constexpr float kMostNotches = 8.0f;
// How far the player walks on to find trees and woollies when none are in sight.
constexpr int kExploreStep = 10;
constexpr int kWorldEdge = 44;

UserDataService* Bag() {
    return GameLanuncher::Ins()->GetService<UserDataService>();
}

const ItemService* Items() {
    return GameLanuncher::Ins()->GetService<ItemService>();
}

engine::Rect ScreenRect(const engine::GameObject* object) {
    const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->screenRect() : engine::Rect{};
}

}  // namespace

bool AutoplayInputSource::SandboxMaterial(int itemID) {
    return itemID == kLog || itemID == kPlanks || itemID == kSticks || itemID == kWool ||
           itemID == kBed || itemID == kTorch || itemID == kWorkbench || itemID == kSeeds ||
           itemID == kStone;
}

int AutoplayInputSource::Count(int itemID) const {
    UserDataService* data = Bag();
    int count = 0;
    if (data) {
        for (const ItemData& slot : data->CurrentModeItemData()) {
            count += slot.id == itemID ? slot.count : 0;
        }
    }
    return count;
}

int AutoplayInputSource::SlotOf(int itemID) const {
    UserDataService* data = Bag();
    if (!data) {
        return -1;
    }
    const std::vector<ItemData>& slots = data->CurrentModeItemData();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].id == itemID && slots[i].count > 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AutoplayInputSource::BestWeapon() const {
    UserDataService* data = Bag();
    const ItemService* items = Items();
    int best = -1;
    float bestValue = 0.0f;
    if (data && items) {
        const std::vector<ItemData>& slots = data->CurrentModeItemData();
        for (size_t i = 0; i < slots.size(); ++i) {
            const ItemConfig* config = items->GetItemConfig(slots[i]);
            if (config && slots[i].count > 0 && config->ItemType == kWeaponType &&
                config->EffectValue > bestValue) {
                best = static_cast<int>(i);
                bestValue = config->EffectValue;
            }
        }
    }
    return best;
}

int AutoplayInputSource::FoodCount() const {
    UserDataService* data = Bag();
    const ItemService* items = Items();
    int count = 0;
    if (data && items) {
        for (const ItemData& slot : data->CurrentModeItemData()) {
            const ItemConfig* config = items->GetItemConfig(slot);
            count += config && config->ItemType == kFoodType ? slot.count : 0;
        }
    }
    return count + Count(kSeeds) / kSeedsForMeal;
}

std::vector<AutoplayCell> AutoplayInputSource::Blocks(int itemID) const {
    std::vector<AutoplayCell> found;
    for (int y = map_.minY(); y <= map_.maxY(); ++y) {
        for (int x = map_.minX(); x <= map_.maxX(); ++x) {
            if (map_.At(x, y).itemID == itemID) {
                found.push_back({x, y});
            }
        }
    }
    return found;
}

std::optional<AutoplayCell> AutoplayInputSource::NearestBlock(Vector2 feet, int itemID) const {
    std::optional<AutoplayCell> nearest;
    float best = 0.0f;
    for (const AutoplayCell& c : Blocks(itemID)) {
        const float d = (AutoplayMap::CellCentre(c) - feet).Length();
        if (!nearest || d < best) {
            nearest = c;
            best = d;
        }
    }
    return nearest;
}

bool AutoplayInputSource::WoolliesWanted() const {
    return FoodCount() < kMealsWanted || (Count(kWool) < kWoolForBed && Count(kBed) == 0);
}

bool AutoplayInputSource::Night() const {
    const auto* clock = GameLanuncher::Ins()->GetManager<BackGroupManager>();
    if (!clock) {
        return false;
    }
    const float hour = clock->GetThatDayTime();
    return hour >= 18.0f || hour <= 6.0f;
}

int AutoplayInputSource::PlanksWanted() const {
    const bool bench = Count(kWorkbench) > 0 || !Blocks(kWorkbench).empty();
    const bool weapon = BestWeapon() >= 0;
    const bool light = Count(kSticks) > 0 || Count(kTorch) > 0;
    return (bench ? 0 : kPlanksForBench) + (weapon ? 0 : kPlanksForSword) +
           (light ? 0 : kPlanksForSticks);
}

bool AutoplayInputSource::BenchWanted() const {
    const bool sword =
        BestWeapon() < 0 && Count(kPlanks) + kPlanksPerLog * Count(kLog) >= kPlanksForSword;
    const bool bed = Count(kBed) == 0 && Count(kWool) >= kWoolForBed;
    return sword || bed || Count(kRawMeat) >= kMeatToCook;
}

int AutoplayInputSource::WantedRecipe(bool atBench) const {
    const ItemService* items = Items();
    UserDataService* data = Bag();
    if (!items || !data) {
        return 0;
    }
    const int planks = Count(kPlanks);
    const bool bench = Count(kWorkbench) > 0 || !Blocks(kWorkbench).empty();
    const int weapon = BestWeapon();
    const ItemConfig* held =
        weapon >= 0 ? items->GetItemConfig(data->CurrentModeItemData()[static_cast<size_t>(weapon)])
                    : nullptr;
    const float weaponValue = held ? held->EffectValue : 0.0f;
    // What to make, most needed first: each result with the recipe that makes it.
    const std::pair<int, bool> wants[] = {
        {kWorkbench, !bench && planks >= kPlanksForBench},
        {kWoodenSword, atBench && weapon < 0},
        {kStoneSword, atBench && weaponValue < kStoneSwordPower},
        {kBed, atBench && Count(kBed) == 0},
        {kCookedMeat, atBench},
        {kSticks, planks >= PlanksWanted() && Count(kSticks) == 0 && Count(kTorch) == 0},
        {kTorch, Count(kTorch) == 0},
        {kSeedMeal, true},
        {kPlanks, planks < PlanksWanted() || (atBench && weapon < 0 && planks < kPlanksForSword)},
    };
    for (const auto& [result, wanted] : wants) {
        if (!wanted) {
            continue;
        }
        for (const ItemCompositeConfig& recipe : items->itemCompositesConfigs) {
            const int from = SlotOf(recipe.NeedItemID);
            const bool open = recipe.ADSUnlock != 1 && recipe.GoldUnlockCost <= 0;
            if (recipe.ResultID == result && open && (atBench || recipe.Manual == 1) && from >= 0 &&
                data->CurrentModeItemData()[static_cast<size_t>(from)].count >= recipe.NeedCount) {
                return recipe.ID;
            }
        }
    }
    return 0;
}

std::optional<std::pair<int, int>> AutoplayInputSource::BarSwap() const {
    UserDataService* data = Bag();
    const ItemService* items = Items();
    if (!data || !items) {
        return std::nullopt;
    }
    const std::vector<ItemData>& slots = data->CurrentModeItemData();
    const int weapon = BestWeapon();
    const int food = SlotOf(kCookedMeat) >= 0 ? SlotOf(kCookedMeat) : SlotOf(kRawMeat);
    auto keep = [&](int slot) {
        const ItemData& held = slots[static_cast<size_t>(slot)];
        const ItemConfig* config = items->GetItemConfig(held);
        return config && (slot == weapon || config->ItemType == kFoodType ||
                          held.id == kWorkbench || held.id == kBed || held.id == kTorch);
    };
    for (int from : {weapon, food, SlotOf(kWorkbench), SlotOf(kBed), SlotOf(kTorch)}) {
        if (from < kItemBarSlots) {
            continue;
        }
        // An empty cell of the bar, else the last one holding nothing needed.
        for (int k = 0; k < kItemBarSlots; ++k) {
            if (!slots[static_cast<size_t>(k)].HasData()) {
                return std::pair{from, k};
            }
        }
        for (int k = kItemBarSlots - 1; k >= 0; --k) {
            if (!keep(k)) {
                return std::pair{from, k};
            }
        }
    }
    return std::nullopt;
}

bool AutoplayInputSource::PutDown(const Player& player, AutoplayCell at, int itemID, bool bed) {
    const int slot = SlotOf(itemID);
    if (slot < 0 || slot >= kItemBarSlots || map_.At(at.x, at.y).present) {
        return false;
    }
    // The bed reaches away from the player: towards the side the feet are not on.
    const float x = player.gameObject()->position().x;
    const int side = static_cast<float>(at.x) > x ? 1 : -1;
    if (bed && (map_.At(at.x + side, at.y).present || !map_.Solid(at.x + side, at.y - 1))) {
        return false;
    }
    if (Select(slot)) {
        Hold(0, 0);
        return true;
    }
    Hold(0, 0);
    TapWorld(AutoplayMap::CellCentre(at));
    return true;
}

bool AutoplayInputSource::Errand(const Player& player, Vector2 feet,
                                 std::function<bool(AutoplayCell)>& goal) {
    AutoplayPlanner planner(map_, player.clickRaduis);
    const AutoplayCell at = FeetCell(planner, feet);
    const auto* body = player.body.Get();
    const bool settled = planner.Standable(at) && (!body || std::fabs(body->velocity().y) < 0.05f);
    const auto* players = GameLanuncher::Ins()->GetManager<PlayerManager>();
    const bool atBench = players && players->PlayerInWorkbench();
    auto openPack = [this] {
        Hold(0, 0);
        PressKey(KeyCode::I, false);
        return true;
    };
    auto inReachOf = [this, reach = player.clickRaduis](std::vector<AutoplayCell> cells) {
        return [this, reach, cells](AutoplayCell c) {
            const AutoplayPlanner p(map_, reach);
            return std::any_of(cells.begin(), cells.end(),
                               [&](AutoplayCell b) { return p.InReach(c, b); });
        };
    };

    // At night, to bed: the sleep lasts a moment, and any key would end it.
    const std::optional<AutoplayCell> bed = NearestBlock(feet, kBed);
    if (Night() && (bed || Count(kBed) > 0)) {
        if (player.sleeping || clock_ - lastSleep_ < kSleepSeconds + reaction_) {
            Hold(0, 0);
            return true;
        }
        if (player.inBedRange) {
            Hold(0, 0);
            lastSleep_ = clock_;
            Press(KeyCode::B, false);
            return true;
        }
        if (bed) {
            const AutoplayCell b = *bed;
            goal = [b](AutoplayCell c) { return c.y == b.y && std::abs(c.x - b.x) <= 1; };
            if (goal(at)) {
                Hold(Sign(static_cast<float>(b.x) - feet.x, 0.1f), 0);
                return true;
            }
            return false;
        }
        if (SlotOf(kBed) >= kItemBarSlots) {
            return openPack();
        }
        // A torch by the bed first, to sleep in the light.
        if (settled && Blocks(kTorch).empty() && PutDown(player, at, kTorch, false)) {
            return true;
        }
        if (settled &&
            (PutDown(player, at, kBed, true) || PutDown(player, {at.x + 1, at.y}, kBed, true) ||
             PutDown(player, {at.x - 1, at.y}, kBed, true))) {
            return true;
        }
    }

    // Crafting: by hand anywhere, the rest standing at the bench; what is needed to hand is
    // brought into the item bar on the way.
    if (WantedRecipe(atBench) != 0 || BarSwap()) {
        return openPack();
    }
    const std::optional<AutoplayCell> bench = NearestBlock(feet, kWorkbench);
    if (BenchWanted()) {
        if (bench) {
            const AutoplayCell b = *bench;
            goal = [b](AutoplayCell c) { return c == b; };
            if (goal(at)) {
                Hold(Sign(static_cast<float>(b.x) - feet.x, 0.1f), 0);
                return true;
            }
            return false;
        }
        if (settled && PutDown(player, at, kWorkbench, false)) {
            return true;
        }
    } else if (bench && Count(kWorkbench) == 0 && !Night()) {
        // The bench goes along: broken, it drops itself to be picked up.
        if (planner.InReach(at, *bench) && player.InTapReach(AutoplayMap::CellCentre(*bench))) {
            Hold(0, 0);
            TapWorld(AutoplayMap::CellCentre(*bench));
            return true;
        }
        goal = inReachOf({*bench});
        return false;
    }

    // Wood: logs broken off the nearest trees, as high as the arm reaches.
    if (PlanksWanted() > Count(kPlanks) + kPlanksPerLog * Count(kLog)) {
        std::vector<AutoplayCell> logs = Blocks(kLog);
        for (const AutoplayCell& log : logs) {
            if (planner.InReach(at, log) && player.InTapReach(AutoplayMap::CellCentre(log))) {
                Hold(0, 0);
                TapWorld(AutoplayMap::CellCentre(log));
                return true;
            }
        }
        if (!logs.empty()) {
            goal = inReachOf(std::move(logs));
            return false;
        }
    }

    // Nothing in sight to gather or hunt: walk on, turning at the world's walls.
    const bool huntInSight = std::any_of(map_.creatures.begin(), map_.creatures.end(),
                                         [this](const AutoplayCreature& c) { return Hunted(c); });
    const bool woodWanted = PlanksWanted() > Count(kPlanks) + kPlanksPerLog * Count(kLog);
    if (!huntInSight && (woodWanted || WoolliesWanted())) {
        if ((exploreDir_ > 0 && at.x >= kWorldEdge) || (exploreDir_ < 0 && at.x <= -kWorldEdge)) {
            exploreDir_ = -exploreDir_;
        }
        const int target = at.x + exploreDir_ * kExploreStep;
        goal = [target, dir = exploreDir_](AutoplayCell c) { return (c.x - target) * dir >= 0; };
    }
    return false;
}

bool AutoplayInputSource::DecideBackpack() {
    const GameLanuncher* launcher = GameLanuncher::Ins();
    auto* ui = launcher->GetManager<UIManager>();
    UI_Packer* packer = ui ? ui->GetWindows<UI_Packer>() : nullptr;
    UserDataService* data = Bag();
    const ItemService* items = Items();
    if (!packer || !data || !items || !packer->IsInFront()) {
        return true;
    }
    Hold(0, 0);
    const auto* players = launcher->GetManager<PlayerManager>();
    const bool atBench = players && players->PlayerInWorkbench();
    engine::GameObject* root = packer->gameObject();

    // What should be at hand but lies in the bag goes into the bar.
    if (const auto swap = BarSwap()) {
        engine::GameObject* cell =
            root->FindInChildren("PackerItem_" + std::to_string(swap->first - kItemBarSlots));
        engine::GameObject* target =
            root->FindInChildren("ItemListItem_" + std::to_string(swap->second));
        if (cell && target) {
            Drag(ScreenRect(cell).center(), ScreenRect(target).center());
            return true;
        }
    }

    // The wanted recipe's craft button, scrolled into sight first.
    if (const int recipe = WantedRecipe(atBench); recipe != 0) {
        std::vector<UI_CompositeItem*> rows;
        root->GetComponentsInChildren(rows);
        const engine::ScrollRect* scroll = packer->compositeScroll.Get();
        const engine::Rect view = scroll ? ScreenRect(scroll->gameObject()) : engine::Rect{};
        for (UI_CompositeItem* row : rows) {
            engine::Button* button = row->clickButton.Get();
            if (row->compositeConfig.ID != recipe || !button || !button->interactable) {
                continue;
            }
            const engine::Rect r = ScreenRect(button->gameObject());
            const Vector2 c = r.center();
            if (c.y < view.y + r.height * 0.5f) {
                Wheel(view.center(),
                      -std::min(std::ceil((view.y - c.y) / kNotchPixels) + 1.0f, kMostNotches));
            } else if (c.y > view.y + view.height - r.height * 0.5f) {
                Wheel(view.center(),
                      std::min(std::ceil((c.y - view.y - view.height) / kNotchPixels) + 1.0f,
                               kMostNotches));
            } else {
                TapAt(c);
            }
            return true;
        }
    }
    // Done: the key that opened the backpack closes it.
    PressKey(KeyCode::I, false);
    return true;
}

void AutoplayInputSource::TapAt(Vector2 screen) {
    ScreenTouch(Action::Kind::TapAt, screen, {});
}

void AutoplayInputSource::Drag(Vector2 from, Vector2 to) {
    ScreenTouch(Action::Kind::Drag, from, to);
}

void AutoplayInputSource::Wheel(Vector2 at, float notches) {
    ScreenTouch(Action::Kind::Wheel, at, {0.0f, notches});
}

void AutoplayInputSource::ScreenTouch(Action::Kind kind, Vector2 at, Vector2 to) {
    Action a;
    a.kind = kind;
    a.screen = at;
    a.screenTo = to;
    Tap(a, lastUITap_, kUITapSeconds + reaction_);
}
