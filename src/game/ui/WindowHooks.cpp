/*
 * Tells the window manager that an advertisement may now cover the field, and keeps a gold label
 * in step with the player's total.
 */
#include "game/ui/WindowHooks.hpp"

#include "engine/ui/Text.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"

void HoldFieldUnderAd() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    if (UIManager* ui = launcher ? launcher->GetManager<UIManager>() : nullptr) {
        ui->RefreshFieldCover();
    }
}

void ShowGold(engine::CompositeDisposable* comp, UserDataService* userData,
              const engine::Ref<engine::Text>& goldText) {
    if (!userData) {
        return;
    }
    if (engine::Text* text = goldText.Get()) {
        text->SetText(std::to_string(userData->GetGold()));
    }
    // Without `comp` the text is set once and does not follow later changes.
    if (comp) {
        // The handler holds a reference it checks on arrival, so a destroyed label is skipped.
        engine::Ref<engine::Text> target = goldText;
        comp->Add(userData->SubGoldChange().Subscribe([target](const int& gold) {
            if (engine::Text* text = target.Get()) {
                text->SetText(std::to_string(gold));
            }
        }));
    }
}
