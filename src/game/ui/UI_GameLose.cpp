/*
 * Shows the lost panel and restarts the same level. Init subscribes to the game's move to
 * Finished, OnOpen shows the time, and the button runs Retry, which resets the player and the map,
 * closes the panel and then asks for the interstitial.
 */
#include "game/ui/UI_GameLose.hpp"

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/MapManager.hpp"

void UI_GameLose::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("reSetButton", reSetButton);
    v.Field("timeText", timeText);
}

void UI_GameLose::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    userDataService = launcher->GetService<UserDataService>();
    gameService = launcher->GetService<GameService>();
    mapManager = launcher->GetManager<MapManager>();
    playerManager = launcher->GetManager<PlayerManager>();
    HookClick(reSetButton, [this] { Retry(); });
    HookGameFinished(gameService, [this] {
        // Finished also covers wins and sandbox games, and neither belongs to this panel.
        if (!gameService->isWin && !gameService->isSandBox) {
            OpenWindows<UI_GameLose>();
        }
    });
}

void UI_GameLose::OnOpen() {
    UIBase::OnOpen();
    ShowFinishTime(timeText, gameService);
}

void UI_GameLose::Retry() {
    // A loss leaves the level number as it was, so all three events in this method carry the same
    // one. Without user data it falls back to 1.
    const int level = userDataService ? userDataService->GetLevel() : 1;
    SendGAEvent(LevelEvent("LevelEnter_", level));
    SendGAEvent(LevelEvent("level_die_", level));
    if (gameService) {
        gameService->GameProcessing(false);
    }
    if (PlayerManager* players = playerManager.Get()) {
        players->ReSetPlayerToStartPoint();
    }
    if (MapManager* map = mapManager.Get()) {
        map->ReSetMap();
    }
    CloseWindows<UI_GameLose>();
    ShowInterstitialThenSend(LevelEvent("AD_LevelFail_", level));
}
