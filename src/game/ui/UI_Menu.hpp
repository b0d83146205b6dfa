// The main menu: the window open whenever no game runs. It starts a level game at the saved
// level, a new sandbox world (asking first when a saved one would be replaced) or the saved
// world, each sandbox start behind an interstitial; it opens the skin menu, the help window
// and the lucky wheel over itself, and shows the gold. It closes when a game starts and opens
// again whenever the game returns to the menu state.
#pragma once

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class GameService;
class MapManager;
class MapService;
class UserDataService;
struct UserData;

class UI_Menu : public UIBase {
  public:
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::Button> sandBoxButton;
    engine::Ref<engine::Button> loadSandBoxButton;
    engine::Ref<engine::Button> skinMenuButton;
    engine::Ref<engine::Button> helpButton;
    engine::Ref<engine::Button> turntableButton;
    engine::Ref<engine::Button> settingsButton;
    engine::Ref<engine::Text> goldText;
    GameService* gameService = nullptr;
    MapService* mapService = nullptr;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    engine::Ref<MapManager> mapManager;

    void Init() override;
    void OnOpen() override;

    void StartGame();
    void StartSandBoxOnClick();
    void LoadSandBoxOnClick();
    void OpenSkinMenu();
    void OpenHelpMenu();
    void OpenTurntable();
    void NewMapConfirm();
    void StartSandBox();
    void LoadSandBox();
    void OpenSelf();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    // Both sandbox starts end alike once the world is in the scene.
    void BeginSandBoxGame();

    engine::CompositeDisposable hooks_;
};
