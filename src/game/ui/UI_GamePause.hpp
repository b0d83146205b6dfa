// The pause panel, opened by the HUD's pause button. While it is open the engine's time scale
// is 0: physics, the game clock and every scaled timer and tween stand still. It continues the
// game or quits to the menu, saving a sandbox world first.
#pragma once

#include "engine/ui/Button.hpp"
#include "game/ui/UIPanel.hpp"

class GameService;
class MapManager;
class UserDataService;

class UI_GamePause : public UIPanel {
  public:
    engine::Ref<engine::Button> quitButton;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Button> settingsButton;
    GameService* gameService = nullptr;
    UserDataService* userDataService = nullptr;
    engine::Ref<MapManager> mapManager;

    void Init() override;
    void OnOpen() override;
    void OnClose() override;

    void Fields(engine::FieldVisitor& v) override;

  private:
    void Continue();
    void Quit();
    // The analytics name of the level in play, for level games only.
    void SendLevelEvent(const char* prefix) const;
};
