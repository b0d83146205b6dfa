/*
 * Offers a revival after a lost sandbox game and runs a countdown against it. The game-finished
 * hook opens the window, and opening starts a one-second interval that ends in Cancel. The rebirth
 * button asks for a rewarded video whose callback runs Rebirth, which resumes the game and closes
 * this window and the game-over panel. isRebirthing holds back further presses until Rebirth, a
 * close or a new opening clears it.
 */
#include "game/ui/UI_Rebirth.hpp"

#include "game/ui/LanguageService.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/UI_SandBoxLose.hpp"
#include "game/world/MapService.hpp"

namespace {

std::string FormatSeconds(std::string format, int seconds) {
    const std::string value = std::to_string(seconds);
    // The search resumes behind the inserted number, so replaced text is not scanned again:
    // "Cancel({0})" with 5 becomes "Cancel(5)".
    for (size_t at = format.find("{0}"); at != std::string::npos;
         at = format.find("{0}", at + value.size())) {
        format.replace(at, 3, value);
    }
    return format;
}

}  // namespace

void UI_Rebirth::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("cancelStringFormat", cancelStringFormat);
    v.Field("rebirthButton", rebirthButton);
    v.Field("cancelButton", cancelButton);
    v.Field("cancelText", cancelText);
}

void UI_Rebirth::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    playerManager = launcher->GetManager<PlayerManager>();
    HookClick(rebirthButton, [this] {
        if (isRebirthing) {
            return;
        }
        isRebirthing = true;
        if (SDKManager* sdk = SDKManager::Ins()) {
            // The video may end after this window is gone, so the callback holds a Ref and checks
            // it instead of using a bare this.
            engine::Ref<UI_Rebirth> self = this;
            sdk->ShowRewardedAds([self] {
                if (UI_Rebirth* window = self.Get()) {
                    window->Rebirth();
                }
            });
        }
    });
    HookClick(cancelButton, [this] { Cancel(); });
    HookGameFinished(gameService, [this] {
        if (!gameService->isWin && gameService->isSandBox) {
            OpenWindows<UI_Rebirth>();
        }
    });
}

void UI_Rebirth::OnOpen() {
    UIBase::OnOpen();
    isRebirthing = false;
    StartCountdown();
}

void UI_Rebirth::OnClose() {
    UIBase::OnClose();
    // Without this the interval would go on ticking and Cancel a window already closed.
    countdown_.Dispose();
    isRebirthing = false;
}

void UI_Rebirth::StartCountdown() {
    countdown_.Dispose();
    cancelCountdown = kCancelSeconds;
    ShowCountdown();
    countdown_ = engine::Interval(1.0f, [this] {
        --cancelCountdown;
        // The count shows 5 at once and 0 after five ticks; the sixth makes it -1 and cancels, so
        // -1 is never shown.
        if (cancelCountdown < 0) {
            Cancel();
            return;
        }
        ShowCountdown();
    });
    if (comp) {
        comp->Add(countdown_);
    }
}

void UI_Rebirth::ShowCountdown() {
    if (engine::Text* text = cancelText.Get()) {
        // Translated before the number goes in, so the lookup key stays the same for every second.
        text->SetText(FormatSeconds(Tr(cancelStringFormat), cancelCountdown));
    }
}

void UI_Rebirth::Rebirth() {
    isRebirthing = false;
    // A video that ends after the countdown has run out still revives the player, as long as
    // the game is still the lost sandbox game; once back at the menu there is no world to
    // return to.
    if (!gameService || !gameService->IsFinished() || !gameService->isSandBox) {
        return;
    }
    gameService->GameProcessing(true);
    if (PlayerManager* players = playerManager.Get()) {
        players->PlayerRebirth();
    }
    // The death took the saved world from the store; the world played on goes back at once.
    if (MapService* maps = GameLanuncher::Ins()->GetService<MapService>()) {
        maps->SaveSandBoxGame();
    }
    // Cancel may have opened this panel while the video was still running.
    CloseWindows<UI_SandBoxLose>();
    CloseWindows<UI_Rebirth>();
}

void UI_Rebirth::Cancel() {
    OpenWindows<UI_SandBoxLose>();
    CloseWindows<UI_Rebirth>();
}
