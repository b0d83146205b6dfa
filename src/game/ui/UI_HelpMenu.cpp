/*
 * Binds the back button to Close, which reports the first close and then leaves the closing itself
 * to the window manager.
 */
#include "game/ui/UI_HelpMenu.hpp"

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/UIManager.hpp"

void UI_HelpMenu::Fields(engine::FieldVisitor& v) {
    v.Field("backButton", backButton);
}

void UI_HelpMenu::Awake() {
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        if (auto* service = launcher->GetService<UserDataService>()) {
            // Points into the service's own record, so clearing firstClickTips in Close changes
            // the shared user data.
            userdata = &service->userData;
        }
        uIManager = launcher->GetManager<UIManager>();
    }
    if (engine::Button* button = backButton.Get()) {
        backClick_ = button->onClick.Subscribe([this](engine::Unit) { Close(); });
    }
}

void UI_HelpMenu::Close() {
    // The flag is cleared with the report, so later closes send nothing.
    if (userdata && userdata->firstClickTips) {
        SendGAEvent("page005");
        userdata->firstClickTips = false;
    }
    if (uIManager) {
        uIManager->CloseHelpMenu();
    }
}
