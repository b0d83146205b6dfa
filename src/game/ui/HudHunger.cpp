/*
 * Each frame Update checks that a game is running, compares health with the warning threshold and
 * looks for the control that leads to food. Tips are tied to changes: the first food gained and
 * the frame in which the warning begins. The outcome is kept in `warning_` and `blink_`, which
 * ShowLine and PointAt draw from, so drawing comes last. The inventory is read as one list: its
 * first slots match the HUD's bar cells, the rest is the bag.
 */
#include "game/ui/HudHunger.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserData.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/DeviceLanguageText.hpp"
#include "game/ui/HudPlayer.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/UI_GameProcessing.hpp"

namespace {

constexpr float kTwoPi = 6.2831853f;

// 0 to 1 and back over one blink.
float Wave(float phase) {
    // Phase 0 gives 0.5, 0.25 gives 1 and 0.75 gives 0, so a blink starts midway and phase 1 meets
    // phase 0 without a jump.
    return 0.5f * (1.0f + std::sin(phase * kTwoPi));
}

// The pointer stands a little outside the control it frames.
constexpr float kPointerMargin = 16.0f;

// 5 as "5", 0.5 as "0.5": the drain's tunables as a player reads them.
std::string Number(float value) {
    if (value == std::floor(value)) {
        return std::to_string(static_cast<int>(value));
    }
    // to_string writes six decimals, so the text is cut one digit after the point: 0.25 rounds to
    // 0.3, becomes "0.300000" and is returned as "0.3".
    std::string text = std::to_string(std::round(value * 10.0f) / 10.0f);
    return text.substr(0, text.find('.') + 2);
}

bool IsFood(const ItemService& items, const ItemData& slot) {
    const ItemConfig* config = slot.HasData() ? items.GetItemConfig(slot) : nullptr;
    return config && config->ItemType == 2 && config->CanUse == 1;
}

engine::RectTransform* RectOf(engine::Component* control) {
    // A control hidden by itself or by a parent gives null, so the pointer never frames something
    // the player can't see.
    if (!control || !control->gameObject()->activeInHierarchy()) {
        return nullptr;
    }
    return control->gameObject()->GetComponent<engine::RectTransform>();
}

}  // namespace

void HudHunger::Fields(engine::FieldVisitor& v) {
    v.Field("warnFraction", warnFraction);
    v.Field("hungerText", hungerText);
    v.Field("foodPointer", foodPointer);
}

bool HudHunger::HasFood(const UI_GameProcessing& hud) {
    if (!hud.itemService || !hud.userDataService) {
        return false;
    }
    const std::vector<ItemData>& slots = hud.userDataService->CurrentModeItemData();
    return std::any_of(slots.begin(), slots.end(),
                       [&](const ItemData& slot) { return IsFood(*hud.itemService, slot); });
}

// The selected slot wins, then the first bar cell with food, then the bag. The first match
// decides: if its control is inactive the result is null and no later candidate is tried.
engine::RectTransform* HudHunger::FoodTarget(UI_GameProcessing& hud) const {
    if (!hud.itemService || !hud.userDataService) {
        return nullptr;
    }
    const std::vector<ItemData>& slots = hud.userDataService->CurrentModeItemData();
    int selected = hud.userDataService->GetCurrentSelectID();
    if (selected >= 0 && static_cast<size_t>(selected) < slots.size() &&
        IsFood(*hud.itemService, slots[static_cast<size_t>(selected)])) {
        return RectOf(hud.edibleItemButton.Get());
    }
    for (size_t i = 0; i < hud.items.size() && i < slots.size(); ++i) {
        if (IsFood(*hud.itemService, slots[i])) {
            return RectOf(hud.items[i].Get());
        }
    }
    for (size_t i = hud.items.size(); i < slots.size(); ++i) {
        if (IsFood(*hud.itemService, slots[i])) {
            return RectOf(hud.openPackButton.Get());
        }
    }
    return nullptr;
}

void HudHunger::PointAt(engine::RectTransform* control) {
    engine::Image* pointer = foodPointer.Get();
    if (!pointer) {
        return;
    }
    if (!control) {
        pointer->gameObject()->SetActive(false);
        return;
    }
    engine::Rect rect = control->canvasRect();
    engine::RectTransform* rt = pointer->rectTransform();
    rt->SetAnchoredPosition(rect.center());
    // The margin counts on both sides: a control 100 wide gets a frame 132 wide, which the pulse
    // then scales between 1 and 1.15.
    rt->SetSizeDelta({rect.width + 2.0f * kPointerMargin, rect.height + 2.0f * kPointerMargin});
    float pulse = 1.0f + kPointerGrowth * Wave(blink_);
    pointer->gameObject()->SetLocalScale({pulse, pulse, 1.0f});
    pointer->gameObject()->SetActive(true);
}

void HudHunger::ShowLine(const PlayerManager& manager, bool hasFood) {
    engine::Text* text = hungerText.Get();
    if (!text) {
        return;
    }
    // The layout's colour is taken once, before the first warning can overwrite it; read later, it
    // could be the red.
    if (!colorKept_) {
        textColor_ = text->color;
        colorKept_ = true;
    }
    if (!warning_) {
        std::string line =
            TrFormat("饥饿：生命每{0}秒 -{1}", Number(manager.surviveDamageInterval));
        // TrFormat fills only "{0}", so the second value goes in here. A translation may leave
        // "{1}" out.
        if (size_t at = line.find("{1}"); at != std::string::npos) {
            line.replace(at, 3, Number(manager.surviveDamage));
        }
        text->SetText(line);
        text->color = textColor_;
        return;
    }
    text->SetText(Tr(hasFood ? "好饿！生命在流失，快吃东西" : "好饿！生命在流失，快找吃的"));
    // Blinks between the warning red and a paler red, never out of sight.
    float wave = Wave(blink_);
    text->color = {kWarnColor.r, engine::Lerp(kWarnColor.g, 0.8f, wave),
                   engine::Lerp(kWarnColor.b, 0.75f, wave), kWarnColor.a};
}

void HudHunger::Update() {
    auto* hud = gameObject()->GetComponent<UI_GameProcessing>();
    Player* player = FindHudPlayer(player_);
    PlayerManager* manager = hud ? hud->playerManager.Get() : nullptr;
    bool running = hud && hud->isOpening && hud->gameService && hud->gameService->IsProcessing();
    // Any frame that fails this test ends the run, so the next one that passes counts as a new
    // start. The maxHP test keeps an unset health bar from looking like hunger.
    if (!running || !player || !manager || player->maxHP <= 0.0f) {
        running_ = false;
        warning_ = false;
        PointAt(nullptr);
        return;
    }
    if (!running_) {
        running_ = true;
        // Decided once per start: a player who already carries food, or has finished the guide,
        // gets no first-food tip.
        foodTipDue_ = hud->userData && !hud->userData->guideComplete && !HasFood(*hud);
    }
    bool draining = manager->surviveDamage > 0.0f;
    // With a full bar of 40 and a fraction of 0.5 the warning starts at exactly 20. Without a
    // drain it stays off however low health is.
    bool warn = draining && player->CurrentHP() <= warnFraction * player->maxHP;
    engine::RectTransform* food = FoodTarget(*hud);
    if (foodTipDue_ && HasFood(*hud)) {
        foodTipDue_ = false;
        hud->ShowTips(TrByDevice({"拿到食物了：饿了就选中它，点“食用”",
                                  "拿到食物了：饿了就选中它，单击“食用”或按 E",
                                  "拿到食物了：饿了就用数字键选中它，按 E",
                                  "拿到食物了：饿了就用 LB、RB 选中它，按 B"}));
    }
    // `warning_` still holds the last frame's answer here, so the tip shows once per warning;
    // assigning it earlier would silence the tip.
    if (warn && !warning_) {
        hud->ShowTips(food ? TrByDevice({"饿了就吃：选中食物，点“食用”",
                                         "饿了就吃：选中食物，单击“食用”或按 E",
                                         "饿了就吃：用数字键选中食物，按 E",
                                         "饿了就吃：用 LB、RB 选中食物，按 B"})
                           : Tr("饿了：打开宝箱、打倒动物找吃的"));
    }
    warning_ = warn;
    // Unscaled time keeps the blink independent of the game's time scale. At 2 blinks a second,
    // 0.1 s moves phase 0.9 to 1.1, which wraps to 0.1.
    blink_ = warning_
                 ? std::fmod(blink_ + kBlinkPerSecond * engine::Time::unscaledDeltaTime(), 1.0f)
                 : 0.0f;
    ShowLine(*manager, food != nullptr);
    PointAt(warning_ ? food : nullptr);
}
