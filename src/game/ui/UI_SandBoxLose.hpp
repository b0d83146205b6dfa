// The sandbox game-over panel, reached only from the rebirth offer: the time the game ran and
// the way back to the menu, which empties the sandbox inventory (the world itself was deleted
// by the death).
#pragma once

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIPanel.hpp"

class GameService;
class PlayerManager;
class UserDataService;

class UI_SandBoxLose : public UIPanel {
  public:
    engine::Ref<engine::Button> reSetButton;
    engine::Ref<engine::Text> timeText;
    UserDataService* userDataService = nullptr;
    GameService* gameService = nullptr;
    engine::Ref<PlayerManager> playerManager;

    void Init() override;
    void OnOpen() override;
    void OnLanguageChanged() override { ShowFinishTime(timeText, gameService); }

    void Fields(engine::FieldVisitor& v) override;

  private:
    void BackToMenu();
};
