#include "game/autoplay/AutoplayInputSource.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Engine.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Confirm.hpp"
#include "game/ui/UI_Finished.hpp"
#include "game/ui/UI_GameLose.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/ui/UI_Rebirth.hpp"
#include "game/ui/UI_SandBoxLose.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/MapManager.hpp"

using engine::KeyCode;
using engine::Vector2;

namespace {

// A player glances at the screen about thirty times a second.
constexpr float kDecisionSeconds = 1.0f / 30.0f;
// How long a hit on a block or a jump needs to show before it is asked again.
constexpr float kWorldTapSeconds = 0.2f;
constexpr float kJumpSeconds = 0.35f;
constexpr float kTakeOffSeconds = 0.1f;
// Health, as a share of the most, below which the player eats what it has.
constexpr float kEatBelow = 0.5f;
// How near a hostile may come before the player turns to strike.
constexpr float kStrikeReachX = 1.35f;
constexpr float kStrikeReachY = 1.3f;
// A hostile closes in this fast (units a second): slow hands strike a little before it arrives.
constexpr float kHostileCloseIn = 1.0f;
constexpr float kQuickHands = 0.1f;
// A burning bloater, and a lit TNT block, are left this far behind.
constexpr float kBlastKeepAway = 3.2f;
constexpr float kTntRunSeconds = 3.5f;
// Dropped items further than this are left where they lie.
constexpr float kPickupRange = 14.0f;
// Standing still this long while meaning to move counts as stuck.
constexpr float kStuckSeconds = 1.5f;
// The player's body, with a hair to spare.
constexpr float kBodyHalfWidth = 0.4f;
constexpr float kBodyHeight = 1.65f;
// Enough blocks to bridge the widest gap a level asks for.
constexpr int kBlocksWanted = 12;
// The weapon comes out when a hostile is this near.
constexpr float kArmRange = 6.0f;
constexpr float kWakeHour = 7.0f;

constexpr float kPickupGiveUpSeconds = 2.0f;
// How far around the player a sandbox world is read: a screen and a half each way.
constexpr int kSandboxSightX = 22;
constexpr int kSandboxSightY = 12;

template <class T>
bool Open(UIManager& ui) {
    T* window = ui.GetWindows<T>();
    return window && window->isOpening;
}

// Visits the item bar's cells in order with each one's item and its row (null when unknown)
// until visit returns false.
template <class Visit>
void ForEachBarCell(int cells, Visit&& visit) {
    const GameLanuncher* launcher = GameLanuncher::Ins();
    auto* data = launcher->GetService<UserDataService>();
    const auto* items = launcher->GetService<ItemService>();
    if (!data || !items) {
        return;
    }
    const std::vector<ItemData>& slots = data->CurrentModeItemData();
    for (int i = 0; i < cells && i < static_cast<int>(slots.size()); ++i) {
        const ItemData& slot = slots[static_cast<size_t>(i)];
        if (!visit(i, slot, items->GetItemConfig(slot))) {
            return;
        }
    }
}

}  // namespace

AutoplayInputSource::AutoplayInputSource(engine::Engine& engine, Mode mode, float reaction,
                                         uint64_t seed)
    : engine_(engine), mode_(mode), reaction_(std::max(reaction, 0.0f)), random_(seed) {}

// ---------------------------------------------------------------- the device

void AutoplayInputSource::Poll(engine::InputState& state) {
    for (KeyCode key : releases_) {
        state.ReleaseKey(key);
    }
    releases_.clear();
    const bool fingerLifted = fingerUp_.has_value();
    if (fingerUp_) {
        state.EndTouch(*fingerUp_, fingerAt_);
        fingerUp_.reset();
    }
    if (fingerDrag_) {
        state.MoveTouch(*fingerDrag_, dragTo_);
        fingerUp_ = fingerDrag_;
        fingerAt_ = dragTo_;
        fingerDrag_.reset();
    }
    // Windows that cover the field stop game time; the player still reads and taps them.
    clock_ += engine_.unscaledDeltaTime();
    if (const GameLanuncher* launcher = GameLanuncher::Ins();
        launcher && launcher->allProgramLoadDone) {
        const auto* game = launcher->GetService<GameService>();
        if (game && game->IsProcessing()) {
            playSeconds_ += engine_.deltaTime();
        }
    }
    if (clock_ >= nextDecision_) {
        nextDecision_ = clock_ + kDecisionSeconds;
        Decide();
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
        const bool tap = it->kind == Action::Kind::TapUI || it->kind == Action::Kind::TapWorld ||
                         it->kind == Action::Kind::TapAt || it->kind == Action::Kind::Drag;
        const bool keyBusy = it->kind == Action::Kind::Press && state.keysHeld.contains(it->key);
        if (it->at > clock_ || (tap && (fingerLifted || fingerUp_ || fingerDrag_)) || keyBusy) {
            ++it;
            continue;
        }
        Carry(*it, state);
        it = pending_.erase(it);
    }
}

void AutoplayInputSource::Carry(const Action& action, engine::InputState& state) {
    switch (action.kind) {
        case Action::Kind::Hold:
            SetHeld(action.x, action.y, state);
            break;
        case Action::Kind::Press:
            if (action.key == KeyCode::Space) {
                SetHeld(action.x, action.y, state);
                jumpCarried_ = clock_;
            }
            state.PressKey(action.key);
            releases_.push_back(action.key);
            break;
        case Action::Kind::TapUI: {
            engine::GameObject* object = engine_.scene().Find(action.object);
            auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
            if (!rect || !object->activeInHierarchy() || !rect->canvas()) {
                break;
            }
            fingerAt_ = rect->screenRect().center();
            fingerUp_ = state.FreeFingerId();
            state.BeginTouch(*fingerUp_, fingerAt_);
            break;
        }
        case Action::Kind::TapWorld: {
            const engine::Camera* camera = engine::Camera::main();
            if (!camera) {
                break;
            }
            fingerAt_ = camera->WorldToScreenPoint(action.world);
            fingerUp_ = state.FreeFingerId();
            state.BeginTouch(*fingerUp_, fingerAt_);
            break;
        }
        case Action::Kind::TapAt:
            fingerAt_ = action.screen;
            fingerUp_ = state.FreeFingerId();
            state.BeginTouch(*fingerUp_, fingerAt_);
            break;
        case Action::Kind::Drag:
            fingerDrag_ = state.FreeFingerId();
            dragTo_ = action.screenTo;
            state.BeginTouch(*fingerDrag_, action.screen);
            break;
        case Action::Kind::Wheel:
            state.mousePosition = action.screen;
            state.mouseScroll = action.screenTo;
            break;
        case Action::Kind::Quit:
            engine_.Quit(action.status);
            break;
    }
}

void AutoplayInputSource::SetHeld(int x, int y, engine::InputState& state) {
    auto set = [&state](KeyCode key, bool down) {
        if (down && !state.keysHeld.contains(key)) {
            state.PressKey(key);
        } else if (!down && state.keysHeld.contains(key)) {
            state.ReleaseKey(key);
        }
    };
    set(KeyCode::D, x > 0);
    set(KeyCode::A, x < 0);
    set(KeyCode::W, y > 0);
    set(KeyCode::S, y < 0);
    heldX_ = x;
    heldY_ = y;
}

float AutoplayInputSource::PredictX(float x, float speed) const {
    // The keys held now and those already on their way decide where the player will be when
    // what is decided now reaches the controls.
    float t = clock_;
    int dir = heldX_;
    for (const Action& a : pending_) {
        const bool holds = a.kind == Action::Kind::Hold ||
                           (a.kind == Action::Kind::Press && a.key == KeyCode::Space);
        if (holds && a.at > t) {
            x += static_cast<float>(dir) * speed * (a.at - t);
            t = a.at;
            dir = a.x;
        }
    }
    return x + static_cast<float>(dir) * speed * std::max(clock_ + reaction_ - t, 0.0f);
}

bool AutoplayInputSource::HoldPending() const {
    for (const Action& a : pending_) {
        if (a.kind == Action::Kind::Hold ||
            (a.kind == Action::Kind::Press && a.key == KeyCode::Space)) {
            return true;
        }
    }
    return heldX_ != wantX_;
}

void AutoplayInputSource::Nudge(int x, float seconds) {
    Action a;
    a.kind = Action::Kind::Hold;
    a.at = clock_ + reaction_;
    a.x = x;
    pending_.push_back(a);
    a.at += std::max(seconds, 1.0f / 60.0f);
    a.x = 0;
    pending_.push_back(a);
    wantX_ = 0;
    wantY_ = 0;
}

float AutoplayInputSource::Spread() {
    if (reaction_ <= 0.0f) {
        return 0.0f;
    }
    std::uniform_real_distribution<float> spread(-reaction_ / 2.0f, reaction_ / 2.0f);
    return spread(random_);
}

void AutoplayInputSource::Hold(int x, int y) {
    if (x == wantX_ && y == wantY_) {
        return;
    }
    wantX_ = x;
    wantY_ = y;
    Action a;
    a.kind = Action::Kind::Hold;
    a.at = clock_ + reaction_;
    a.x = x;
    a.y = y;
    pending_.push_back(a);
}

void AutoplayInputSource::Press(KeyCode key, bool spread) {
    Action a;
    a.kind = Action::Kind::Press;
    a.at = clock_ + reaction_ + (spread ? Spread() : 0.0f);
    a.key = key;
    // A jump carries the direction it is made in, so the spread moves both together.
    a.x = wantX_;
    a.y = wantY_;
    pending_.push_back(a);
}

void AutoplayInputSource::PressKey(KeyCode key, bool spread) {
    if (clock_ - lastSlotKey_ > kKeySeconds + reaction_) {
        lastSlotKey_ = clock_;
        Press(key, spread);
    }
}

void AutoplayInputSource::TapUI(const std::string& object) {
    Action a;
    a.kind = Action::Kind::TapUI;
    a.object = object;
    Tap(a, lastUITap_, kUITapSeconds + reaction_);
}

void AutoplayInputSource::TapWorld(Vector2 world) {
    Action a;
    a.kind = Action::Kind::TapWorld;
    a.world = world;
    Tap(a, lastWorldTap_, kWorldTapSeconds + reaction_ * 1.5f);
}

void AutoplayInputSource::Tap(Action tap, float& last, float interval) {
    if (clock_ - last < interval) {
        return;
    }
    last = clock_;
    tap.at = clock_ + reaction_ + Spread();
    pending_.push_back(tap);
}

void AutoplayInputSource::QuitWith(int status) {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    // One line for whoever keeps score (scripts/prove-levels.sh reads it).
    const auto* players = GameLanuncher::Ins()->GetManager<PlayerManager>();
    const Player* player = players ? players->GetPlayer() : nullptr;
    std::printf("autoplay: %s after %.2f s of play, health %.1f of %.1f\n",
                status == 0 ? "won" : "lost", static_cast<double>(playSeconds_),
                player ? static_cast<double>(player->CurrentHP()) : 0.0,
                player ? static_cast<double>(player->maxHP) : 0.0);
    std::fflush(stdout);
    Action a;
    a.kind = Action::Kind::Quit;
    a.at = clock_;
    a.status = status;
    pending_.push_back(a);
}

// ---------------------------------------------------------------- deciding

void AutoplayInputSource::Decide() {
    const GameLanuncher* launcher = GameLanuncher::Ins();
    if (quitting_ || !launcher || !launcher->allProgramLoadDone) {
        return;
    }
    if (DecideWindows()) {
        return;
    }
    auto* game = launcher->GetService<GameService>();
    auto* players = launcher->GetManager<PlayerManager>();
    Player* player = players ? players->GetPlayer() : nullptr;
    if (game && game->IsProcessing() && player && !player->isDead) {
        Play(*player);
    }
}

bool AutoplayInputSource::DecideWindows() {
    const GameLanuncher* launcher = GameLanuncher::Ins();
    auto* ui = launcher->GetManager<UIManager>();
    auto* game = launcher->GetService<GameService>();
    if (!ui || !game) {
        return true;
    }
    if (game->IsFinished()) {
        Hold(0, 0);
        if (mode_ == Mode::Level && Open<UI_Finished>(*ui)) {
            QuitWith(0);
        } else if (Open<UI_GameLose>(*ui) || Open<UI_Rebirth>(*ui) || Open<UI_SandBoxLose>(*ui)) {
            QuitWith(kLostStatus);
        }
        return true;
    }
    if (ui->openHelpHnadle.Get()) {
        TapUI("Main/Canvas/UI_HelpMenu/Board/BackButton");
        return true;
    }
    if (Open<UI_Confirm>(*ui)) {
        TapUI("Main/Canvas/UI_Confirm/Panel/ContinueButton");
        return true;
    }
    if (mode_ == Mode::Sandbox && Open<UI_Packer>(*ui)) {
        return DecideBackpack();
    }
    if (game->IsNotStarted()) {
        if (Open<UI_Menu>(*ui) && ui->GetWindows<UI_Menu>()->IsInFront()) {
            TapUI(mode_ == Mode::Level ? "StartButton" : "SandBoxButton");
        }
        return true;
    }
    if (mode_ == Mode::Sandbox) {
        const auto* clock = launcher->GetManager<BackGroupManager>();
        if (clock && (clock->GetTotalDay() > 2 ||
                      (clock->GetTotalDay() == 2 && clock->GetThatDayTime() >= kWakeHour))) {
            QuitWith(0);
            return true;
        }
        const engine::GameObject* tips =
            engine_.scene().Find("Main/Canvas/UI_GameProcessing/SandBoxTipsButton");
        if (tips && tips->activeInHierarchy()) {
            TapUI("Main/Canvas/UI_GameProcessing/SandBoxTipsButton");
            return true;
        }
    }
    return false;
}

void AutoplayInputSource::Play(Player& player) {
    const GameLanuncher* launcher = GameLanuncher::Ins();
    const auto* maps = launcher->GetManager<MapManager>();
    const auto* items = launcher->GetService<ItemService>();
    if (!maps || !items) {
        return;
    }
    const engine::Vector3 p = player.gameObject()->position();
    const Vector2 feet{p.x, p.y};
    std::optional<AutoplayWindow> window;
    if (mode_ == Mode::Sandbox) {
        const int x = static_cast<int>(std::lround(feet.x));
        const int y = static_cast<int>(std::lround(feet.y));
        window = AutoplayWindow{x - kSandboxSightX, x + kSandboxSightX, y - kSandboxSightY,
                                y + kSandboxSightY};
    }
    map_.Read(*maps, *items, window);
    if ((feet - watchFrom_).Length() > 0.3f || wantX_ == 0) {
        watchFrom_ = feet;
        watchSince_ = clock_;
    }
    if (Flee(player, feet) || Eat(player) || Fight(player, feet) || Arm(feet)) {
        return;
    }
    std::function<bool(AutoplayCell)> errand;
    if (mode_ == Mode::Sandbox && Errand(player, feet, errand)) {
        return;
    }
    FollowRoute(player, feet, errand);
}

bool AutoplayInputSource::Flee(const Player& player, Vector2 feet) {
    std::optional<Vector2> danger;
    float nearest = kBlastKeepAway;
    for (const AutoplayCreature& c : map_.creatures) {
        const float d = (c.position - feet).Length();
        if (c.burning && d < nearest) {
            nearest = d;
            danger = c.position;
        }
    }
    for (const AutoplayCell& t : map_.burning) {
        const Vector2 at{static_cast<float>(t.x), static_cast<float>(t.y)};
        const float d = (at - feet).Length();
        if (d < nearest + 0.5f) {
            nearest = d;
            danger = at;
        }
    }
    if (clock_ < tntRunUntil_) {
        danger = tntAt_;
    }
    if (!danger) {
        return false;
    }
    // Away by a route the planner knows is safe, never off an edge.
    AutoplayPlanner planner(map_, player.clickRaduis);
    const AutoplayCell at = FeetCell(planner, feet);
    const Vector2 from = *danger;
    std::optional<std::vector<AutoplayStep>> route = planner.Route(at, [&](AutoplayCell c) {
        return (AutoplayMap::CellCentre(c) - from).Length() >= kBlastKeepAway;
    });
    if (route && !route->empty()) {
        FollowStep(player, {PredictX(feet.x, player.maxRunSpeed), feet.y}, route->front());
    } else {
        Hold(0, 0);
    }
    return true;
}

int AutoplayInputSource::BestSlot(int itemType) const {
    int best = -1;
    float bestValue = -std::numeric_limits<float>::max();
    ForEachBarCell(kItemBarSlots, [&](int i, const ItemData&, const ItemConfig* config) {
        if (config && config->ItemType == itemType && config->CanUse == 1 &&
            config->EffectValue > bestValue) {
            best = i;
            bestValue = config->EffectValue;
        }
        return true;
    });
    return best;
}

bool AutoplayInputSource::Select(int slot) {
    const auto* data = GameLanuncher::Ins()->GetService<UserDataService>();
    if (slot < 0 || !data || data->GetCurrentSelectID() == slot) {
        return false;
    }
    PressKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + slot), false);
    return true;
}

bool AutoplayInputSource::Eat(const Player& player) {
    const int food = BestSlot(kFoodType);
    if (food < 0) {
        return false;
    }
    // Where hunger drains the health, a meal is eaten as soon as none of it would be wasted.
    const auto* items = GameLanuncher::Ins()->GetService<ItemService>();
    auto* data = GameLanuncher::Ins()->GetService<UserDataService>();
    const ItemConfig* meal =
        items && data ? items->GetItemConfig(data->CurrentModeItemData()[static_cast<size_t>(food)])
                      : nullptr;
    const bool hungry =
        mode_ == Mode::Sandbox && meal && player.CurrentHP() + meal->EffectValue <= player.maxHP;
    if (!hungry && player.CurrentHP() >= player.maxHP * kEatBelow) {
        return false;
    }
    if (Select(food)) {
        return true;
    }
    PressKey(KeyCode::E, false);
    return true;
}

bool AutoplayInputSource::Arm(Vector2 feet) {
    for (const AutoplayCreature& c : map_.creatures) {
        if (c.hostile && (c.position - feet).Length() < kArmRange) {
            return Select(BestSlot(kWeaponType));
        }
    }
    return false;
}

int AutoplayInputSource::BestPlaceSlot() const {
    int found = -1;
    ForEachBarCell(kItemBarSlots, [&](int i, const ItemData& slot, const ItemConfig* config) {
        // Plain solid blocks only: a bed, a torch or TNT is no bridge.
        if (config && slot.count > 0 && config->CanPlace == 1 && config->IsCollider == 1 &&
            ItemService::BlockPoolType(slot.id) == ePoolType::BaseBlock) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

int AutoplayInputSource::PlaceableCount() const {
    const GameLanuncher* launcher = GameLanuncher::Ins();
    auto* data = launcher->GetService<UserDataService>();
    const auto* items = launcher->GetService<ItemService>();
    int count = 0;
    if (data && items) {
        for (const ItemData& slot : data->CurrentModeItemData()) {
            const ItemConfig* config = items->GetItemConfig(slot);
            if (config && config->CanPlace == 1 && config->IsCollider == 1) {
                count += slot.count;
            }
        }
    }
    return count;
}

bool AutoplayInputSource::Wanted(int itemID, int blocksHeld) const {
    const auto* items = GameLanuncher::Ins()->GetService<ItemService>();
    const ItemConfig* config = items ? items->GetItemConfig(itemID) : nullptr;
    if (!config) {
        return false;
    }
    // Weapons and food always; blocks while there are few to build with; in a sandbox world
    // also what the workbench, the bed and the torch are made of, and those themselves.
    if (config->ItemType == kWeaponType || config->ItemType == kFoodType ||
        (config->CanPlace == 1 && config->IsCollider == 1 && blocksHeld < kBlocksWanted)) {
        return true;
    }
    return mode_ == Mode::Sandbox && SandboxMaterial(itemID);
}

void AutoplayInputSource::Gather(const Player& player, const AutoplayPlanner& planner,
                                 AutoplayCell at) {
    // A block beside or over the player, never the floor it stands on nor a key block: what
    // is broken here drops at hand and is picked up on the next look.
    for (int dy : {1, 0, 2, -1}) {
        for (int dx : {-1, 1, -2, 2}) {
            const AutoplayCell c{at.x + dx, at.y + dy};
            const AutoplayBlock& b = map_.At(c.x, c.y);
            if (b.solid && b.breakable && !b.key && !b.harmful && !b.tnt &&
                planner.InReach(at, c) && player.InTapReach(AutoplayMap::CellCentre(c)) &&
                !(dy == -1 && std::abs(dx) == 1 && !map_.Solid(c.x, c.y - 1))) {
                TapWorld(AutoplayMap::CellCentre(c));
                return;
            }
        }
    }
}

bool AutoplayInputSource::Fight(const Player& player, Vector2 feet) {
    const AutoplayCreature* target = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const AutoplayCreature& c : map_.creatures) {
        const Vector2 d = c.position - feet;
        if (!Prey(c) || c.burning || std::fabs(d.x) > kStrikeReachX + reaction_ * kHostileCloseIn ||
            std::fabs(d.y) > kStrikeReachY) {
            continue;
        }
        if (std::fabs(d.x) < nearest) {
            nearest = std::fabs(d.x);
            target = &c;
        }
    }
    if (!target) {
        return false;
    }
    Select(BestSlot(kWeaponType));
    const int towards = Sign(target->position.x - feet.x, 0.05f);
    const int facing = player.GetDirction().x < 0 ? -1 : 1;
    if (towards != 0 && towards != facing) {
        // Turning is a tap of the key towards it.
        Hold(towards, 0);
        return true;
    }
    Hold(0, 0);
    if (player.attackCDTime <= 0.0f && clock_ - lastAttack_ > player.attackCD + reaction_) {
        lastAttack_ = clock_;
        Press(KeyCode::J, true);
    }
    return true;
}

AutoplayCell AutoplayInputSource::FeetCell(const AutoplayPlanner& planner, Vector2 feet) {
    AutoplayCell at{static_cast<int>(std::lround(feet.x)),
                    static_cast<int>(std::lround(feet.y + 0.5f))};
    // Feet on the edge of a block stand on it, though their middle is over the next cell.
    if (!planner.Standable(at) && !planner.BodyFree(at)) {
        at.x = feet.x < static_cast<float>(at.x) ? at.x - 1 : at.x + 1;
    } else if (!planner.Standable(at)) {
        const AutoplayCell other{feet.x < static_cast<float>(at.x) ? at.x - 1 : at.x + 1, at.y};
        if (std::fabs(feet.x - static_cast<float>(other.x)) < 0.9f && planner.Standable(other)) {
            at = other;
        }
    }
    return at;
}

bool AutoplayInputSource::Prey(const AutoplayCreature& c) const {
    // In a sandbox world food and wool are on the hoof: woollies are hunted until the bag
    // holds meals for the night and wool for a bed.
    return c.hostile || (mode_ == Mode::Sandbox && WoolliesWanted());
}

bool AutoplayInputSource::Hunted(const AutoplayCreature& c) const {
    // A level's hostiles all have to go; in a sandbox world they are met, not sought.
    return Prey(c) && (mode_ == Mode::Level || !c.hostile);
}

bool AutoplayInputSource::Unreachable(AutoplayCell c) const {
    return givenUp_.contains(CellKey(c));
}

void AutoplayInputSource::Airborne(Vector2 feet) {
    const int dir = flight_ ? Sign(static_cast<float>(flight_->x) - feet.x, 0.12f) : 0;
    Hold(dir, 0);
}

void AutoplayInputSource::FollowRoute(const Player& player, Vector2 feet,
                                      const std::function<bool(AutoplayCell)>& errand) {
    AutoplayPlanner planner(map_, player.clickRaduis, BestPlaceSlot() >= 0);
    AutoplayCell at = FeetCell(planner, feet);
    const auto* body = player.body.Get();
    const float vy = body ? body->velocity().y : 0.0f;
    const bool climbing = player.desiredClimb;
    if (std::fabs(vy) > 0.05f) {
        movedVertically_ = clock_;
    }
    // Resting off the grid (on a dropped item, wedged in a notch), as opposed to the top of a
    // jump: the feet are in the cell they have sunk into.
    const bool still = clock_ - movedVertically_ > 0.3f;
    const float aboveFloor = feet.y - (static_cast<float>(at.y) - 0.5f);
    if (still && !climbing && std::fabs(aboveFloor) > 0.12f) {
        at = FeetCell(planner, {feet.x, std::floor(feet.y + 0.55f) - 0.5f});
    }
    if (still && !climbing && !planner.Standable(at) && planner.BodyFree(at)) {
        planner.SetResting(at);
    }
    if (clock_ < manoeuvreUntil_) {
        return;  // a committed move plays out
    }
    if (!planner.Standable(at) ||
        (!climbing && (std::fabs(vy) > 0.8f || (std::fabs(aboveFloor) > 0.12f && !still)))) {
        Airborne({PredictX(feet.x, player.maxRunSpeed), feet.y});
        return;
    }
    // A jump on its way to the controls waits for them; once pressed, the body needs a step
    // or two to leave the ground, and keeps its direction meanwhile. A jump that did not
    // happen is given up before it walks the player off its edge.
    if (flight_ && jumpCarried_ < lastJump_) {
        Hold(0, 0);
        return;
    }
    if (flight_ && clock_ - jumpCarried_ < kTakeOffSeconds) {
        Airborne({PredictX(feet.x, player.maxRunSpeed), feet.y});
        return;
    }
    if (flight_) {
        flight_.reset();
        Hold(0, 0);
    }

    // Things to pick up and key blocks to break first, then the hostiles, then TNT to light.
    std::vector<AutoplayCell> pickups;
    const int blocksHeld = PlaceableCount();
    for (const AutoplayItem& item : map_.items) {
        const AutoplayCell c = AutoplayMap::CellOf(item.position);
        if ((item.position - feet).Length() < kPickupRange && !Unreachable(c) &&
            Wanted(item.itemID, blocksHeld)) {
            pickups.push_back(c);
        }
    }
    auto pickupGoal = [&](AutoplayCell c) {
        for (const AutoplayCell& p : pickups) {
            if (c.x == p.x && std::abs(c.y - p.y) <= 1) {
                return true;
            }
        }
        return false;
    };
    auto keyGoal = [&](AutoplayCell c) {
        for (const AutoplayCell& k : map_.keys) {
            if (planner.InReach(c, k)) {
                return true;
            }
        }
        return false;
    };
    std::vector<AutoplayCell> hunted;
    for (const AutoplayCreature& h : map_.creatures) {
        if (Hunted(h)) {
            hunted.push_back({static_cast<int>(std::lround(h.position.x)),
                              static_cast<int>(std::lround(h.position.y + 0.5f))});
        }
    }
    auto hostileGoal = [&](AutoplayCell c) {
        return std::any_of(hunted.begin(), hunted.end(), [c](AutoplayCell hc) {
            return std::abs(c.x - hc.x) <= 1 && std::abs(c.y - hc.y) <= 1;
        });
    };
    auto tntGoal = [&](AutoplayCell c) {
        for (const AutoplayCell& t : map_.tnts) {
            if (c.x == t.x && (c.y == t.y || c.y + 1 == t.y)) {
                return true;
            }
        }
        return false;
    };

    // A search for nothing would walk every place there is: those are left out.
    std::optional<std::vector<AutoplayStep>> route;
    if (!pickups.empty() || !map_.keys.empty()) {
        route = planner.Route(at, [&](AutoplayCell c) { return pickupGoal(c) || keyGoal(c); });
    }
    if (route && route->empty()) {
        // Standing where a key block is in reach, or on an item.
        for (const AutoplayCell& k : map_.keys) {
            if (planner.InReach(at, k) && player.InTapReach(AutoplayMap::CellCentre(k))) {
                Hold(0, 0);
                TapWorld(AutoplayMap::CellCentre(k));
                return;
            }
        }
        for (const AutoplayItem& item : map_.items) {
            const AutoplayCell c = AutoplayMap::CellOf(item.position);
            if (c.x == at.x && std::abs(c.y - at.y) <= 1 && !Unreachable(c)) {
                // An item that does not come to the player in a while lies where it cannot
                // be had (under a block, in a full bag): leave it.
                auto [it, added] = pickupTries_.try_emplace(CellKey(c), clock_);
                if (!added && clock_ - it->second > kPickupGiveUpSeconds) {
                    givenUp_.insert(CellKey(c));
                }
                Hold(Sign(item.position.x - feet.x, 0.1f), 0);
                return;
            }
        }
        if (!map_.keys.empty()) {
            // In the planner's reach but not yet the game's: edge closer.
            Hold(Sign(static_cast<float>(map_.keys.front().x) - feet.x, 0.2f), 0);
            return;
        }
    }
    if ((!route || route->empty()) && errand) {
        route = planner.Route(at, errand);
        if (route && route->empty()) {
            Hold(0, 0);
            return;
        }
    }
    if (!route || route->empty()) {
        route = hunted.empty() ? std::nullopt : planner.Route(at, hostileGoal);
        if (route && route->empty()) {
            // Near a hostile that is not yet in striking reach: close in.
            float best = std::numeric_limits<float>::max();
            int dir = 0;
            for (const AutoplayCreature& h : map_.creatures) {
                const float d = std::fabs(h.position.x - feet.x);
                if (Hunted(h) && d < best) {
                    best = d;
                    dir = Sign(h.position.x - feet.x, 0.3f);
                }
            }
            Hold(dir, 0);
            return;
        }
    }
    if (!route || route->empty()) {
        route = map_.tnts.empty() ? std::nullopt : planner.Route(at, tntGoal);
        if (route && route->empty() && player.block_TNT.Get()) {
            Hold(0, 0);
            if (clock_ - lastSlotKey_ > kKeySeconds + reaction_) {
                lastSlotKey_ = clock_;
                Press(KeyCode::T, true);
                tntAt_ = feet;
                tntRunUntil_ = clock_ + reaction_ + kTntRunSeconds;
            }
            return;
        }
    }
    if (!route || route->empty()) {
        // Nothing can be reached from here: gather blocks to build a way on, and wait for the
        // hostiles to come.
        Hold(0, 0);
        Gather(player, planner, at);
        return;
    }
    if (reaction_ >= kQuickHands &&
        (route->front().move == AutoplayMove::Jump ||
         (route->size() > 1 && (*route)[1].move == AutoplayMove::Jump))) {
        Manoeuvre(player, feet, *route);
    } else {
        FollowStep(player, {PredictX(feet.x, player.maxRunSpeed), feet.y}, route->front());
    }
}

void AutoplayInputSource::Manoeuvre(const Player& player, Vector2 feet,
                                    const std::vector<AutoplayStep>& route) {
    const AutoplayStep& step = route.front();
    const float speed = player.maxRunSpeed;
    const bool needsTap = (step.place && !map_.At(step.place->x, step.place->y).present) ||
                          std::any_of(step.breaks.begin(), step.breaks.end(),
                                      [this](AutoplayCell b) { return map_.Solid(b.x, b.y); });
    if (needsTap) {
        FollowStep(player, feet, step);
        manoeuvreUntil_ = clock_ + reaction_ * 1.5f + 0.2f;
        return;
    }
    const auto* body = player.body.Get();
    const float vx = body ? body->velocity().x : 0.0f;
    if (step.move != AutoplayMove::Climb && (std::fabs(vx) > 0.3f || HoldPending())) {
        Hold(0, 0);
        return;
    }
    // The spot a jump leaves from: the middle of its cell, or the edge for a long jump over a
    // gap.
    auto takeOff = [](const AutoplayStep& jump) {
        const int dir = jump.to.x > jump.from.x ? 1 : -1;
        const bool overGap = jump.to.y <= jump.from.y && std::abs(jump.to.x - jump.from.x) >= 3;
        return static_cast<float>(jump.from.x) + (overGap ? 0.3f * static_cast<float>(dir) : 0.0f);
    };
    auto plainWalk = [](const AutoplayStep& st) {
        return st.move == AutoplayMove::Walk && st.breaks.empty() && !st.place;
    };
    switch (step.move) {
        case AutoplayMove::Walk:
        case AutoplayMove::Dig: {
            // One stretch of walking on the level, in one direction, up to the next move of
            // another kind (a drop off an edge ends it too).
            const int dir = step.to.x > step.from.x ? 1 : -1;
            float target = static_cast<float>(step.to.x);
            for (size_t i = 0; i < route.size() && plainWalk(route[i]) &&
                               (route[i].to.x - route[i].from.x) == dir;
                 ++i) {
                target = static_cast<float>(route[i].to.x);
                if (route[i].to.y != step.from.y) {
                    break;
                }
                if (i + 1 < route.size() && route[i + 1].move == AutoplayMove::Jump) {
                    target = takeOff(route[i + 1]);
                }
            }
            const float dx = target - feet.x;
            if (std::fabs(dx) > 0.05f) {
                Nudge(Sign(dx), std::fabs(dx) / speed);
                manoeuvreUntil_ = clock_ + reaction_ + std::fabs(dx) / speed + 0.05f;
            }
            break;
        }
        case AutoplayMove::Jump: {
            const int dir = step.to.x > step.from.x ? 1 : -1;
            const float off = takeOff(step) - feet.x;
            if (std::fabs(off) > 0.12f) {
                Nudge(Sign(off), std::fabs(off) / speed);
                manoeuvreUntil_ = clock_ + reaction_ + std::fabs(off) / speed + 0.05f;
                break;
            }
            // The whole jump at once: the press with its direction, and the key let go when
            // the body is over the landing cell, moved together by the spread.
            const float rise = static_cast<float>(std::max(step.to.y - step.from.y, 0));
            const float across = std::fabs(static_cast<float>(step.to.x) - feet.x) / speed;
            Action press;
            press.kind = Action::Kind::Press;
            press.key = KeyCode::Space;
            press.at = clock_ + reaction_ + Spread();
            press.x = dir;
            pending_.push_back(press);
            Action stop;
            stop.kind = Action::Kind::Hold;
            stop.at = press.at + across + 0.1f * rise;
            pending_.push_back(stop);
            wantX_ = 0;
            wantY_ = 0;
            lastJump_ = clock_;
            manoeuvreUntil_ = stop.at + 0.35f;
            break;
        }
        case AutoplayMove::Climb:
            // Overshooting a rung costs nothing: climbing is steered as it goes.
            FollowStep(player, {PredictX(feet.x, speed), feet.y}, step);
            break;
    }
}

void AutoplayInputSource::FollowStep(const Player& player, Vector2 feet, const AutoplayStep& step) {
    for (const AutoplayCell& b : step.breaks) {
        if (!map_.Solid(b.x, b.y)) {
            continue;
        }
        if (player.InTapReach(AutoplayMap::CellCentre(b))) {
            Hold(0, 0);
            TapWorld(AutoplayMap::CellCentre(b));
        } else {
            Hold(Sign(static_cast<float>(step.from.x) - feet.x, 0.1f), 0);
        }
        return;
    }
    if (step.place && !map_.At(step.place->x, step.place->y).present) {
        if (Select(BestPlaceSlot())) {
            Hold(0, 0);
            return;
        }
        // A block put where the body is would shut the player in: stand clear of it first.
        const Vector2 body = player.gameObject()->position().xy();
        const Vector2 cell = AutoplayMap::CellCentre(*step.place);
        const bool overlaps = std::fabs(cell.x - body.x) < 0.5f + kBodyHalfWidth &&
                              cell.y + 0.5f > body.y && cell.y - 0.5f < body.y + kBodyHeight;
        if (player.InTapReach(cell) && !overlaps) {
            Hold(0, 0);
            TapWorld(cell);
        } else {
            Hold(Sign(static_cast<float>(step.from.x) - feet.x, 0.1f), 0);
        }
        return;
    }
    const float fromX = static_cast<float>(step.from.x);
    const float toX = static_cast<float>(step.to.x);
    switch (step.move) {
        case AutoplayMove::Walk:
        case AutoplayMove::Dig: {
            Hold(Sign(toX - feet.x, 0.1f), 0);
            if (wantX_ != 0 && clock_ - watchSince_ > kStuckSeconds &&
                clock_ - lastJump_ > kJumpSeconds + reaction_) {
                lastJump_ = clock_;
                watchSince_ = clock_;
                Press(KeyCode::Space, true);
            }
            break;
        }
        case AutoplayMove::Jump: {
            const int dir = Sign(toX - fromX);
            // Long jumps over a gap start from the edge of the block, all others from its
            // middle.
            const bool overGap = step.to.y <= step.from.y && std::abs(step.to.x - step.from.x) >= 3;
            const float takeOff = overGap ? 0.3f : 0.0f;
            const float off = feet.x - (fromX + takeOff * static_cast<float>(dir));
            // Every jump starts still from the middle of its cell: a late or early press then
            // costs nothing, where a running start over an edge would.
            const auto* body = player.body.Get();
            const float vx = body ? body->velocity().x : 0.0f;
            // Held back from the spot (by a wall, a body, an item), the jump goes from here.
            const bool stuck = wantX_ != 0 && clock_ - watchSince_ > kStuckSeconds;
            if (std::fabs(off) > 0.45f && !stuck) {
                Hold(Sign(-off), 0);
                break;
            }
            if (std::fabs(off) > 0.12f && !stuck) {
                // Near the spot, short steps: a key held for a moment moves the player a
                // fraction of a cell.
                if (!HoldPending() && std::fabs(vx) < 0.3f) {
                    Nudge(Sign(-off), std::fabs(off) / player.maxRunSpeed);
                }
                break;
            }
            if (std::fabs(vx) > 0.3f || HoldPending()) {
                Hold(0, 0);
                break;
            }
            if (clock_ - lastJump_ > kJumpSeconds + reaction_ * 1.5f) {
                lastJump_ = clock_;
                wantX_ = dir;
                wantY_ = 0;
                flight_ = step.to;
                Press(KeyCode::Space, true);
            }
            break;
        }
        case AutoplayMove::Climb: {
            const int up = step.to.y > step.from.y ? 1 : -1;
            Hold(Sign(fromX - feet.x, 0.15f), up);
            break;
        }
    }
}
