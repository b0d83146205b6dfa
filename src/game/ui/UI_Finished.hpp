// The won panel. It opens when a level is complete, while the level number still names the
// finished level, and shows the game's time and that level's gold reward. Its button starts
// the next level at once and shows an interstitial over it.
#pragma once

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIPanel.hpp"

class GameService;
class MapManager;
class PlayerManager;
class UserDataService;

class UI_Finished : public UIPanel {
  public:
    engine::Ref<engine::Button> reSetButton;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> goldCountText;
    GameService* gameService = nullptr;
    UserDataService* userDataService = nullptr;
    engine::Ref<MapManager> mapManager;
    engine::Ref<PlayerManager> playerManager;

    void Init() override;
    void OnOpen() override;
    void OnLanguageChanged() override { ShowFinishTime(timeText, gameService); }

    void Fields(engine::FieldVisitor& v) override;

  private:
    void NextLevel();
};
