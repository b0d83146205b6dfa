// The rebirth offer after a sandbox death. Watching a rewarded video to its end brings the
// player back in the same world; otherwise a countdown (5 down to 0, then one more second) or
// the cancel button leads to the sandbox game-over panel. One video at a time: a press while
// one is pending does nothing.
#pragma once

#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIPanel.hpp"

class GameService;
class PlayerManager;

class UI_Rebirth : public UIPanel {
  public:
    static constexpr int kCancelSeconds = 5;

    // "{0}" stands for the seconds left.
    std::string cancelStringFormat = "Cancel({0})";
    engine::Ref<engine::Button> rebirthButton;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Text> cancelText;
    int cancelCountdown = kCancelSeconds;
    bool isRebirthing = false;
    GameService* gameService = nullptr;
    engine::Ref<PlayerManager> playerManager;

    void Init() override;
    void OnOpen() override;
    void OnLanguageChanged() override { ShowCountdown(); }
    void OnClose() override;

    void Fields(engine::FieldVisitor& v) override;

  private:
    void StartCountdown();
    void ShowCountdown();
    void Rebirth();
    void Cancel();

    // Also held by `comp`; kept here so that a second opening replaces the countdown.
    engine::Disposable countdown_;
};
