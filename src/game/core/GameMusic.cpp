#include "game/core/GameMusic.hpp"

#include "engine/audio/AudioModule.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/world/BackGroupManager.hpp"

void GameMusic::Update() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    if (!launcher || !launcher->allProgramLoadDone) {
        return;
    }
    if (!gameService_) {
        gameService_ = launcher->GetService<GameService>();
        backGroup_ = launcher->GetManager<BackGroupManager>();
    }
    engine::Audio::PlayMusic(PieceNow());
}

std::string GameMusic::PieceNow() const {
    if (!gameService_ || gameService_->IsNotStarted()) {
        return kMenuMusic;
    }
    // The clock's own hour, not isDay's copy of it, which lags a frame behind a new world.
    if (gameService_->isSandBox && backGroup_ &&
        !BackGroupManager::IsDayHour(backGroup_->GetThatDayTime())) {
        return kNightMusic;
    }
    return kPlayMusic;
}
