/*
 * Shows the won panel and leads into the next level. Init subscribes to the game's move to
 * Finished and opens the panel on a win; OnOpen then fills in the time and the reward. The button
 * runs NextLevel, which restarts play, resets the map and the player, and closes the panel before
 * asking for the interstitial.
 */
#include "game/ui/UI_Finished.hpp"

#include <string>

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/MapManager.hpp"

void UI_Finished::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("reSetButton", reSetButton);
    v.Field("timeText", timeText);
    v.Field("goldCountText", goldCountText);
}

void UI_Finished::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    userDataService = launcher->GetService<UserDataService>();
    mapManager = launcher->GetManager<MapManager>();
    playerManager = launcher->GetManager<PlayerManager>();
    HookClick(reSetButton, [this] { NextLevel(); });
    HookGameFinished(gameService, [this] {
        // A lost game also reaches Finished, so the win flag decides whether this panel opens.
        if (gameService->isWin) {
            OpenWindows<UI_Finished>();
        }
    });
}

void UI_Finished::OnOpen() {
    UIBase::OnOpen();
    ShowFinishTime(timeText, gameService);
    if (engine::Text* gold = goldCountText.Get(); gold && userDataService) {
        gold->SetText(std::to_string(userDataService->GetLevelReward(userDataService->GetLevel())));
    }
}

void UI_Finished::NextLevel() {
    // By now the level has advanced: it names the level about to start.
    const int level = userDataService ? userDataService->GetLevel() : 1;
    SendGAEvent(LevelEvent("LevelEnter_", level));
    if (gameService) {
        gameService->GameProcessing(false);
    }
    if (MapManager* map = mapManager.Get()) {
        map->ReSetMap();
    }
    if (PlayerManager* players = playerManager.Get()) {
        players->ReSetPlayerToStartPoint();
    }
    CloseWindows<UI_Finished>();
    // The finished level is one below the current number: if level 5 is about to start,
    // LevelEnter_ carries 5 while this event and level_win_ carry 4.
    ShowInterstitialThenSend(LevelEvent("AD_LevelCompente_", level - 1));
    SendGAEvent(LevelEvent("level_win_", level - 1));
}
