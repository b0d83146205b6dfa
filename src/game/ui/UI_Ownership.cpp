/*
 * Shows a deciphered text for a fixed time and then closes itself, doing nothing at all when asked
 * to open during a running game.
 */
#include "game/ui/UI_Ownership.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/SEncryption.hpp"
#include "game/ui/LanguageService.hpp"

void UI_Ownership::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("ownershipText", ownershipText);
}

void UI_Ownership::Init() {
    UIBase::Init();
    gameService = GameLanuncher::Ins()->GetService<GameService>();
}

void UI_Ownership::OnOpen() {
    // Returning before the base OnOpen means that neither the text nor a close timer is set up.
    if (gameService && gameService->IsProcessing()) {
        return;
    }
    UIBase::OnOpen();
    ShowNotice();
    engine::Ref<UI_Ownership> self = this;
    // Each opening adds a timer and cancels none: opened at second 0 and again at second 2, the
    // window closes at second 3.
    closeTimers_.Add(engine::Timer(kShowSeconds, [self] {
        if (UI_Ownership* window = self.Get()) {
            window->OnClose();
        }
    }));
}

void UI_Ownership::ShowNotice() {
    const LanguageService* languages = LanguageService::Ins();
    bool english = languages && languages->Current() == "en";
    if (engine::Text* text = ownershipText.Get()) {
        text->SetText(SEncryption::DecryptString(english ? kOwnershipEnglish : kOwnership));
    }
}

void UI_Ownership::OnDestroy() {
    closeTimers_.Dispose();
    UIBase::OnDestroy();
}
