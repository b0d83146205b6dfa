/*
 * Gathers the subscriptions a panel makes into one bag, hooks_, which is disposed only on
 * destruction, so clicks and the step to Finished go on reaching a panel that is closed.
 */
#include "game/ui/UIPanel.hpp"

#include <utility>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/WindowHooks.hpp"

void UIPanel::OnDestroy() {
    hooks_.Dispose();
    UIBase::OnDestroy();
}

void UIPanel::HookClick(const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
    if (!button) {
        engine::Log::Error(gameObject()->name() + " has no button");
        return;
    }
    HookButton(hooks_, button, std::move(onClick));
}

void UIPanel::HookGameFinished(GameService* game, std::function<void()> onFinished) {
    if (!game) {
        return;
    }
    hooks_.Add(game->SubOnGameStateChange().Subscribe(
        [action = std::move(onFinished)](const eGameState& state) {
            if (state == eGameState::Finished) {
                action();
            }
        }));
}

void UIPanel::ShowFinishTime(const engine::Ref<engine::Text>& text, const GameService* game) {
    // A missing label or game leaves the text as it was.
    if (engine::Text* label = text.Get(); label && game) {
        label->SetText(TrFormat("时间:{0}", game->GetGameFinishTime()));
    }
}

void UIPanel::ShowInterstitialThenSend(std::string eventName) {
    // The name moves into the callback, since the interstitial can close after this call has
    // returned.
    RequestInterstitial([name = std::move(eventName)] { SendGAEvent(name); });
}

std::string UIPanel::LevelEvent(const std::string& prefix, int level) {
    // Level 7 with the prefix "level_win_" gives "level_win_007".
    return prefix + SDKManager::GetGAIntString(level);
}
