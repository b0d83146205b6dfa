/*
 * Turns presses on the menu into game starts and further windows. Init looks up the services,
 * hooks the buttons and subscribes to the stored-world check and the game state; these
 * subscriptions sit in `hooks_` until OnDestroy. A level start runs in one go. A sandbox start is
 * a chain of callbacks: the confirm window where a world exists, then the interstitial, then
 * StartSandBox or LoadSandBox, which meet in BeginSandBoxGame.
 */
#include "game/ui/UI_Menu.hpp"

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/UI_Confirm.hpp"
#include "game/ui/UI_Settings.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/ui/WindowHooks.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"

void UI_Menu::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("startButton", startButton);
    v.Field("sandBoxButton", sandBoxButton);
    v.Field("loadSandBoxButton", loadSandBoxButton);
    v.Field("skinMenuButton", skinMenuButton);
    v.Field("helpButton", helpButton);
    v.Field("turntableButton", turntableButton);
    v.Field("settingsButton", settingsButton);
    v.Field("goldText", goldText);
}

void UI_Menu::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    mapService = launcher->GetService<MapService>();
    userDataService = launcher->GetService<UserDataService>();
    // Points into the service's own data, not at a copy, so StartGame reads the level as it stands
    // at the press. Null without the service.
    userData = userDataService ? &userDataService->userData : nullptr;
    mapManager = launcher->GetManager<MapManager>();

    HookButton(hooks_, startButton, [this] { StartGame(); });
    HookButton(hooks_, sandBoxButton, [this] { StartSandBoxOnClick(); });
    HookButton(hooks_, loadSandBoxButton, [this] { LoadSandBoxOnClick(); });
    HookButton(hooks_, skinMenuButton, [this] { OpenSkinMenu(); });
    HookButton(hooks_, helpButton, [this] { OpenHelpMenu(); });
    HookButton(hooks_, turntableButton, [this] { OpenTurntable(); });
    HookButton(hooks_, settingsButton, [this] { OpenWindows<UI_Settings>(); });
    if (mapService) {
        // The saved world is read while the menu shows; one that cannot be read is not offered.
        hooks_.Add(mapService->storedWorldChecked().Subscribe([this](const bool& saved) {
            // The result may arrive after the menu has opened, so it sets the button directly
            // instead of waiting for the next OnOpen.
            if (engine::Button* load = loadSandBoxButton.Get()) {
                load->interactable = saved;
            }
        }));
    }
    if (gameService) {
        hooks_.Add(gameService->SubOnGameStateChange().Subscribe([this](const eGameState& state) {
            if (state == eGameState::NotStarted) {
                OpenSelf();
            }
        }));
    }
    // The menu starts open, and the base opening makes no `comp` for an open window.
    comp = std::make_unique<engine::CompositeDisposable>();
}

void UI_Menu::OnOpen() {
    UIBase::OnOpen();
    // Uses what is known so far; the subscription made in Init corrects the button when the check
    // reports.
    if (engine::Button* load = loadSandBoxButton.Get()) {
        load->interactable = mapService && mapService->HasMapDataSoFar();
    }
    ShowGold(comp.get(), userDataService, goldText);
}

void UI_Menu::StartGame() {
    SendGAEvent("LevelEnter_" + SDKManager::GetGAIntString(userData ? userData->level : 1));
    if (gameService) {
        gameService->GameProcessing(false);
    }
    if (MapManager* manager = mapManager.Get()) {
        manager->ReSetMap();
    }
    CloseWindows<UI_Menu>();
}

void UI_Menu::StartSandBoxOnClick() {
    // NewMapConfirm asks nothing itself, it is the step after the question. So it is called
    // directly when no world can be lost, and otherwise handed to the confirm window as its
    // continue callback.
    if (!mapService || !mapService->HasMapData()) {
        NewMapConfirm();
        return;
    }
    if (!uIManager) {
        return;
    }
    // The confirm window keeps this callback and may run it much later, hence WhileAlive and not a
    // bare `this`.
    CallBack<> newMap = WhileAlive(this, &UI_Menu::NewMapConfirm);
    uIManager->OpenWindowsObs<UI_Confirm>().Subscribe(
        [newMap](UI_Confirm* confirm) { confirm->continueCallBack = newMap; });
}

void UI_Menu::LoadSandBoxOnClick() {
    // The world is loaded in the interstitial's callback, not here. The AD_ event marks the
    // request, while LoadSandBox sends its own event when it runs.
    RequestInterstitial(WhileAlive(this, &UI_Menu::LoadSandBox));
    SendGAEvent("AD_LoadSandBox");
    SendGAEvent("page011");
}

void UI_Menu::OpenSkinMenu() {
    SendGAEvent("page014");
    OpenWindows<UI_SkinMenu>();
}

void UI_Menu::OpenHelpMenu() {
    SendGAEvent("page013");
    if (uIManager) {
        uIManager->OpenHelpMenu();
    }
}

void UI_Menu::OpenTurntable() {
    SendGAEvent("page012");
    OpenWindows<UI_Turntable>();
}

void UI_Menu::NewMapConfirm() {
    RequestInterstitial(WhileAlive(this, &UI_Menu::StartSandBox));
    SendGAEvent("AD_EnterSandBox");
}

void UI_Menu::StartSandBox() {
    SendGAEvent("EnterSandBox");
    if (MapManager* manager = mapManager.Get()) {
        // `false` asks for a new world; LoadSandBox passes `true` for the stored one.
        manager->LoadSandBoxMap(false);
    }
    BeginSandBoxGame();
}

void UI_Menu::LoadSandBox() {
    SendGAEvent("LoadSandBox");
    if (MapManager* manager = mapManager.Get()) {
        manager->LoadSandBoxMap(true);
    }
    BeginSandBoxGame();
}

// Callers put the world in place first, because the save made through ReSetGifts writes whatever
// world is there at that moment.
void UI_Menu::BeginSandBoxGame() {
    if (gameService) {
        gameService->GameProcessing(true);
    }
    if (userDataService) {
        // One save for both resets: it writes the world just made or loaded, once.
        userDataService->ReSetGifts();
    }
    CloseWindows<UI_Menu>();
}

void UI_Menu::OpenSelf() {
    OpenWindows<UI_Menu>();
}

void UI_Menu::OnDestroy() {
    hooks_.Dispose();
    UIBase::OnDestroy();
}
