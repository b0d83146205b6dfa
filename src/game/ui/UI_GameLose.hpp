// The lost panel of a level game: the time the game ran and a retry of the same level, which
// starts at once with an interstitial over it. It has no way back to the menu; the pause panel
// offers one during play.
#pragma once

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIPanel.hpp"

class GameService;
class MapManager;
class PlayerManager;
class UserDataService;

class UI_GameLose : public UIPanel {
  public:
    engine::Ref<engine::Button> reSetButton;
    engine::Ref<engine::Text> timeText;
    UserDataService* userDataService = nullptr;
    GameService* gameService = nullptr;
    engine::Ref<MapManager> mapManager;
    engine::Ref<PlayerManager> playerManager;

    void Init() override;
    void OnOpen() override;
    void OnLanguageChanged() override { ShowFinishTime(timeText, gameService); }

    void Fields(engine::FieldVisitor& v) override;

  private:
    void Retry();
};
