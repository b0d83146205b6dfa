/*
 * Stops time while the pause panel is open and offers the ways on from it. OnOpen and OnClose set
 * the time scale as a pair, so Continue has only to close the window. Quit also saves a sandbox
 * world and moves the game to its not-started state.
 */
#include "game/ui/UI_GamePause.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/UI_Settings.hpp"
#include "game/world/MapManager.hpp"

void UI_GamePause::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("quitButton", quitButton);
    v.Field("continueButton", continueButton);
    v.Field("settingsButton", settingsButton);
}

void UI_GamePause::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    userDataService = launcher->GetService<UserDataService>();
    mapManager = launcher->GetManager<MapManager>();
    HookClick(quitButton, [this] { Quit(); });
    HookClick(continueButton, [this] { Continue(); });
    // The pause panel is not closed here, so time stays stopped under the settings.
    HookClick(settingsButton, [this] { OpenWindows<UI_Settings>(); });
}

void UI_GamePause::OnOpen() {
    UIBase::OnOpen();
    engine::Time::SetTimeScale(0.0f);
}

void UI_GamePause::OnClose() {
    UIBase::OnClose();
    engine::Time::SetTimeScale(1.0f);
}

void UI_GamePause::SendLevelEvent(const char* prefix) const {
    if (gameService && !gameService->isSandBox && userDataService) {
        SendGAEvent(LevelEvent(prefix, userDataService->GetLevel()));
    }
}

void UI_GamePause::Continue() {
    SendLevelEvent("level_coun_");
    CloseWindows<UI_GamePause>();
}

void UI_GamePause::Quit() {
    SendLevelEvent("level_leave_");
    // Time runs again before the save and the change of state, rather than waiting for OnClose,
    // which sets the same value once more.
    engine::Time::SetTimeScale(1.0f);
    if (gameService && gameService->isSandBox) {
        if (MapManager* map = mapManager.Get()) {
            // The world is saved while the game still counts as running; GameNotStarted comes
            // after.
            map->SaveCurrentMap();
        }
    }
    if (gameService) {
        gameService->GameNotStarted();
    }
    CloseWindows<UI_GamePause>();
}
