// The autoplayer: one more input device. Every few frames it looks at the scene (the windows,
// the blocks, the creatures, the player's health and item bar) and decides what a player would
// press; the decision reaches the snapshot as keys held and pressed and fingers on buttons and
// on the world, exactly as the keyboard and the touch screen deliver them. It never sets game
// state: a move it wants the game to refuse is refused.
//
// A human handicap delays every decision by `reaction` seconds of game time and spreads the
// moment of each jump and tap by up to half of that either way, so what it wins does not hang
// on frame-perfect timing. In level mode it plays from the main menu to the won or lost panel
// and quits with 0 or 5; in sandbox mode it plays a new world until day 2, 7:00 or death.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "game/autoplay/AutoplayMap.hpp"
#include "game/autoplay/AutoplayPlanner.hpp"

namespace engine {
class Engine;
}
class Player;

class AutoplayInputSource final : public engine::InputSource {
  public:
    enum class Mode { Level, Sandbox };
    static constexpr int kLostStatus = 5;

    AutoplayInputSource(engine::Engine& engine, Mode mode, float reaction, uint64_t seed);

    void Poll(engine::InputState& state) override;

  private:
    // Item types of the item table.
    static constexpr int kWeaponType = 1;
    static constexpr int kFoodType = 2;
    // Taps on windows come no faster than a person's, nor key presses.
    static constexpr float kUITapSeconds = 0.6f;
    static constexpr float kKeySeconds = 0.3f;
    static constexpr int kItemBarSlots = 7;
    // Items a sandbox night is prepared with.
    static constexpr int kLog = 12;
    static constexpr int kPlanks = 14;
    static constexpr int kStone = 4;
    static constexpr int kBed = 22;
    static constexpr int kTorch = 26;
    static constexpr int kWorkbench = 201;
    static constexpr int kSticks = 303;
    static constexpr int kRawMeat = 301;
    static constexpr int kCookedMeat = 302;
    static constexpr int kWool = 307;
    static constexpr int kWoolForBed = 3;
    static constexpr int kMealsWanted = 3;

    // What one decision asks of the devices, carried out once its moment comes.
    struct Action {
        // TapAt, Drag and Wheel act at a screen point (`screen`); a drag ends at `screenTo`.
        enum class Kind {
            Hold,
            Press,
            TapUI,
            TapWorld,
            TapAt,
            Drag,
            Wheel,
            Quit
        } kind = Kind::Hold;
        float at = 0.0f;
        // Hold: the movement keys wanted from now on (x and y each -1, 0 or 1).
        int x = 0;
        int y = 0;
        engine::KeyCode key = engine::KeyCode::None;
        std::string object;
        engine::Vector2 world;
        engine::Vector2 screen;
        engine::Vector2 screenTo;
        int status = 0;
    };

    void Decide();
    bool DecideWindows();
    void Play(Player& player);
    // The parts of a decision in play, in the order they are tried; each returns true when it
    // has decided this moment.
    bool Flee(const Player& player, engine::Vector2 feet);
    bool Fight(const Player& player, engine::Vector2 feet);
    bool Eat(const Player& player);
    bool Arm(engine::Vector2 feet);
    int BestPlaceSlot() const;
    // Blocks held that could be put down, and whether an item lying about is worth a detour.
    int PlaceableCount() const;
    bool Wanted(int itemID, int blocksHeld) const;
    void Gather(const Player& player, const AutoplayPlanner& planner, AutoplayCell at);
    // The item bar slot holding the best item of `itemType` (by effect), or -1.
    int BestSlot(int itemType) const;
    bool Select(int slot);
    // Towards what lies about, then `errand` (when given), then the creatures hunted.
    void FollowRoute(const Player& player, engine::Vector2 feet,
                     const std::function<bool(AutoplayCell)>& errand);
    void FollowStep(const Player& player, engine::Vector2 feet, const AutoplayStep& step);
    void Airborne(engine::Vector2 feet);
    // With slow hands a move is committed to whole: the keys for a stretch of walking, a jump
    // or a climb are pressed and let go on a schedule worked out from where the player stands
    // still, and nothing new is decided for the route until it has played out.
    void Manoeuvre(const Player& player, engine::Vector2 feet,
                   const std::vector<AutoplayStep>& route);
    bool Unreachable(AutoplayCell item) const;
    // A creature to go after and strike.
    bool Prey(const AutoplayCreature& c) const;
    static AutoplayCell FeetCell(const AutoplayPlanner& planner, engine::Vector2 feet);
    // Whether the player goes out of its way after a creature.
    bool Hunted(const AutoplayCreature& c) const;

    // A sandbox world asks more than a level: wood for a workbench, a sword, a torch and a
    // bed, meat cooked at the bench, and the bed slept in once night falls. `Errand` decides
    // this moment when the player is where a step of that is done, or names the places a
    // route should go to next; `DecideBackpack` moves what is needed into the item bar and
    // crafts what is wanted while the backpack is open.
    bool Errand(const Player& player, engine::Vector2 feet,
                std::function<bool(AutoplayCell)>& goal);
    bool DecideBackpack();
    static bool SandboxMaterial(int itemID);
    // The recipe wanted now (0 for none), at the bench or by hand.
    int WantedRecipe(bool atBench) const;
    bool BenchWanted() const;
    int PlanksWanted() const;
    // How many of an item the bag holds in all, and the first slot holding it (-1: none).
    int Count(int itemID) const;
    int SlotOf(int itemID) const;
    int BestWeapon() const;
    // Something wanted at hand that lies in the bag (its slot) and the bar slot it should take.
    std::optional<std::pair<int, int>> BarSwap() const;
    int FoodCount() const;
    // A block of `itemID` in the cells around the player, nearest first.
    std::optional<AutoplayCell> NearestBlock(engine::Vector2 feet, int itemID) const;
    // Puts the item of `itemID` (a workbench or a bed, which the body passes through) down in
    // the cell of the player's feet, so the player stands in it at once; a bed also needs the
    // cell beside it free. Returns false when none can be put down from here.
    bool PutDown(const Player& player, AutoplayCell at, int itemID, bool bed);
    bool Night() const;
    bool WoolliesWanted() const;
    std::vector<AutoplayCell> Blocks(int itemID) const;
    void TapAt(engine::Vector2 screen);
    void Drag(engine::Vector2 from, engine::Vector2 to);
    void Wheel(engine::Vector2 at, float notches);
    void ScreenTouch(Action::Kind kind, engine::Vector2 at, engine::Vector2 to);

    void Hold(int x, int y);
    void Press(engine::KeyCode key, bool spread);
    // A key pressed no sooner than a person presses the next (the item bar's number keys, eat,
    // TNT, the backpack).
    void PressKey(engine::KeyCode key, bool spread = false);
    void TapUI(const std::string& object);
    void TapWorld(engine::Vector2 world);
    // A tap no sooner than `interval` after the `last` of its kind.
    void Tap(Action tap, float& last, float interval);
    void QuitWith(int status);
    float Spread();
    static int Sign(float v, float deadZone = 0.0f) {
        return v > deadZone ? 1 : (v < -deadZone ? -1 : 0);
    }
    // Whether a change of the movement keys is still on its way to the controls.
    bool HoldPending() const;
    // The key towards `x` held for `seconds`, then let go.
    void Nudge(int x, float seconds);
    // Where the player's feet will be, sideways, once a decision made now takes effect.
    float PredictX(float x, float speed) const;

    void Carry(const Action& action, engine::InputState& state);
    void SetHeld(int x, int y, engine::InputState& state);

    engine::Engine& engine_;
    Mode mode_;
    float reaction_;
    std::mt19937_64 random_;
    float clock_ = 0.0f;
    // Game time spent in play, for the closing line.
    float playSeconds_ = 0.0f;
    float nextDecision_ = 0.0f;
    std::deque<Action> pending_;
    // The keys and the finger that let go in the next frame.
    std::vector<engine::KeyCode> releases_;
    std::optional<int> fingerUp_;
    engine::Vector2 fingerAt_;
    // A dragging finger: where it moves to in the next frame, before it lifts.
    std::optional<int> fingerDrag_;
    engine::Vector2 dragTo_;
    int heldX_ = 0;
    int heldY_ = 0;
    // Wishes that last beyond one decision.
    int wantX_ = 0;
    int wantY_ = 0;
    float lastUITap_ = -10.0f;
    float lastWorldTap_ = -10.0f;
    float lastJump_ = -10.0f;
    bool quitting_ = false;
    // A lit TNT block, run from until the time given.
    engine::Vector2 tntAt_;
    float tntRunUntil_ = -10.0f;
    float lastSlotKey_ = -10.0f;
    float lastAttack_ = -10.0f;
    float movedVertically_ = 0.0f;
    // When the last jump reached the controls.
    float jumpCarried_ = -10.0f;
    // When the sleep key was last pressed, and which way the player explores a sandbox world.
    float lastSleep_ = -10.0f;
    int exploreDir_ = 1;
    float manoeuvreUntil_ = 0.0f;
    // Items the player stood by without getting them: when it first tried, and those given up.
    std::map<long, float> pickupTries_;
    std::set<long> givenUp_;
    // A jump under way: where it means to land.
    std::optional<AutoplayCell> flight_;
    // Progress watch: where the player was when it last moved on.
    engine::Vector2 watchFrom_;
    float watchSince_ = 0.0f;
    AutoplayMap map_;
};
