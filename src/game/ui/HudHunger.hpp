// Hunger as the HUD shows it. Health drains while a game runs; a line under the health bar says
// so and why ("hunger: -1 health every 5 s"). Once health is down to `warnFraction` of the full
// bar the line turns red and blinks, the HUD tips the player to eat, and a pulsing frame points
// at the food: the eat button when food is in hand, else the bar cell holding food, else the
// backpack button when food lies only in the bag. With no food anywhere the warning says to
// find some. In the tutorial's game (the first level of a fresh save) the first food to come
// into the bag brings a tip on eating. It only reads the player, the drain and the inventory;
// every rule stays with the HUD and the player manager.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

class Player;
class PlayerManager;
class UI_GameProcessing;

class HudHunger : public engine::Component {
  public:
    // Warn from this share of the full bar down: at 20 health and 1 every 5 s, 50 s are left.
    float warnFraction = 0.5f;
    static constexpr float kBlinkPerSecond = 2.0f;
    static constexpr float kPointerGrowth = 0.15f;
    static constexpr engine::Color kWarnColor{1.0f, 0.35f, 0.3f, 1.0f};

    engine::Ref<engine::Text> hungerText;
    engine::Ref<engine::Image> foodPointer;

    HudHunger() { WantUpdate(); }

    void Update() override;
    void Fields(engine::FieldVisitor& v) override;

    // Whether the warning shows now.
    bool warning() const { return warning_; }

  private:
    static bool HasFood(const UI_GameProcessing& hud);
    // The control the food pointer stands over, or null when there is no food to point at.
    engine::RectTransform* FoodTarget(UI_GameProcessing& hud) const;
    void PointAt(engine::RectTransform* control);
    void ShowLine(const PlayerManager& manager, bool hasFood);

    engine::Ref<Player> player_;
    bool running_ = false;
    // This game began with the tutorial unfinished, and its first food has not come yet.
    bool foodTipDue_ = false;
    bool warning_ = false;
    float blink_ = 0.0f;
    engine::Color textColor_{1.0f, 1.0f, 1.0f, 1.0f};
    bool colorKept_ = false;
};
