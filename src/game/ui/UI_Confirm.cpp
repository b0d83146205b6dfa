/*
 * Asks for a go-ahead and a world width, then runs the action stored by SetConfirmInfo. OnOpen
 * resets the width but leaves the action alone, so the action may be set before or after opening;
 * OnClose drops it.
 */
#include "game/ui/UI_Confirm.hpp"

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/WindowHooks.hpp"
#include "game/world/MapManager.hpp"

void UI_Confirm::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("continueButton", continueButton);
    v.Field("backButton", backButton);
    v.Field("widthButton", widthButton);
    v.Field("widthText", widthText);
}

void UI_Confirm::Init() {
    UIBase::Init();
    HookButton(buttons_, continueButton, [this] { ContinueOnClick(); });
    HookButton(buttons_, backButton, [this] { CloseSelf(); });
    HookButton(buttons_, widthButton, [this] { NextWidthOnClick(); });
}

void UI_Confirm::OnOpen() {
    UIBase::OnOpen();
    chosenWidth = 0;
    ShowWidth();
}

void UI_Confirm::NextWidthOnClick() {
    // Steps round the list: index 0, 1, 2 and back to 0, so the index stays valid for
    // kWorldColumns.
    chosenWidth = (chosenWidth + 1) % kWorldColumns.size();
    ShowWidth();
}

void UI_Confirm::ShowWidth() {
    if (engine::Text* text = widthText.Get()) {
        text->SetText(TrFormat("世界宽度: {0}", std::to_string(kWorldColumns[chosenWidth])));
    }
}

void UI_Confirm::ContinueOnClick() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    if (MapManager* map = launcher ? launcher->GetManager<MapManager>() : nullptr) {
        // The width is handed over before the action runs, so an action that builds the world
        // finds the choice already made.
        map->ChooseNewWorldColumns(kWorldColumns[chosenWidth]);
    }
    if (continueCallBack) {
        // Cleared before the window closes, so the action cannot run twice.
        CallBack<> action = std::move(continueCallBack);
        // Set to null by hand, as a moved-from callback need not be empty.
        continueCallBack = nullptr;
        action();
    }
    CloseWindows<UI_Confirm>();
}

void UI_Confirm::CloseSelf() {
    CloseWindows<UI_Confirm>();
}

void UI_Confirm::OnClose() {
    UIBase::OnClose();
    continueCallBack = nullptr;
}

void UI_Confirm::OnDestroy() {
    buttons_.Dispose();
    UIBase::OnDestroy();
}
