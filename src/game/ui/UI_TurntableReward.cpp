/*
 * Fills the reward window from the names in `showRewards`, which must be set before the window
 * opens because opening is when they are read. Init gathers the cells once from the direct
 * children of `root`, in child order, and OnOpen has the turntable service turn the names into
 * pictures and counts that are matched to the cells by index.
 */
#include "game/ui/UI_TurntableReward.hpp"

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameSound.hpp"
#include "game/data/TurntableConfig.hpp"
#include "game/data/TurntableService.hpp"
#include "game/ui/UI_TurntableItem.hpp"
#include "game/ui/WindowHooks.hpp"

void UI_TurntableReward::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("root", root);
    v.Field("continueButton", continueButton);
}

void UI_TurntableReward::Init() {
    UIBase::Init();
    turntableService = GameLanuncher::Ins()->GetService<TurntableService>();
    // Emptied first, so that a second Init would not list the cells twice.
    turntableItems.clear();
    if (engine::GameObject* parent = root.Get()) {
        for (engine::GameObject* child : parent->children()) {
            if (auto* item = child->GetComponent<UI_TurntableItem>()) {
                turntableItems.emplace_back(item);
            }
        }
    }
    HookButton(hooks_, continueButton, [this] { CloseSelf(); });
}

void UI_TurntableReward::OnOpen() {
    UIBase::OnOpen();
    GameSound::Play("reward");
    UpdateRewardItems();
}

void UI_TurntableReward::UpdateRewardItems() {
    std::vector<std::string> sprites;
    std::vector<int> counts;
    if (turntableService) {
        turntableService->GetTurntableItemRewardsInfo(showRewards, sprites, counts);
    }
    for (size_t i = 0; i < turntableItems.size(); ++i) {
        UI_TurntableItem* item = turntableItems[i].Get();
        if (!item) {
            continue;
        }
        // With two rewards and five cells, cells 0 and 1 show and the rest are hidden; without a
        // service both lists stay empty and no cell shows.
        bool shown = i < sprites.size() && i < counts.size();
        item->gameObject()->SetActive(shown);
        if (shown) {
            item->OnUpdateItem(sprites[i], counts[i], true);
            // Gold says how much was won, a single coin too; a skin or a recipe is one thing.
            if (i < showRewards.size() &&
                TurntableReward::Parse(showRewards[i]).type == TurntableReward::kGold) {
                // Has to follow OnUpdateItem, which blanks a count of 1; this writes it back as
                // "x1".
                item->ShowCount(counts[i]);
            }
        }
    }
}

void UI_TurntableReward::CloseSelf() {
    CloseWindows<UI_TurntableReward>();
}

void UI_TurntableReward::OnDestroy() {
    hooks_.Dispose();
    UIBase::OnDestroy();
}
