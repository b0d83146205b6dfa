/*
 * Shows how long the finished run lasted on each opening and, from its one button, leads back to
 * the menu; the panel closes last, after the state change, the item reset and the player's move.
 */
#include "game/ui/UI_SandBoxLose.hpp"

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/UserDataService.hpp"

void UI_SandBoxLose::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("reSetButton", reSetButton);
    v.Field("timeText", timeText);
}

void UI_SandBoxLose::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    userDataService = launcher->GetService<UserDataService>();
    gameService = launcher->GetService<GameService>();
    playerManager = launcher->GetManager<PlayerManager>();
    HookClick(reSetButton, [this] { BackToMenu(); });
}

void UI_SandBoxLose::OnOpen() {
    UIBase::OnOpen();
    ShowFinishTime(timeText, gameService);
}

void UI_SandBoxLose::BackToMenu() {
    // The menu opens, the world leaves the scene and the player goes home on this change.
    if (gameService) {
        // Service, user data and player are tested separately, so a missing one skips just its own
        // step and the panel still closes.
        gameService->GameNotStarted();
    }
    if (userDataService) {
        userDataService->ClearItemData(true);
    }
    if (PlayerManager* players = playerManager.Get()) {
        players->ReSetPlayerToStartPoint();
    }
    CloseWindows<UI_SandBoxLose>();
}
