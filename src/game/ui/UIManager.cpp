/*
 * Registers the scene's windows by class name, loads and releases the help menu, and holds the
 * game's time while something covers the play field. Windows ask for a refresh as they open and
 * close, and a check on every update catches the other changes. All of these go through
 * RefreshFieldCover, which compares the wanted state with `holdingField_` and touches the time
 * scale only when they differ.
 */
#include "game/ui/UIManager.hpp"

#include <typeinfo>

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/Scene.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/platform/SDKManager.hpp"

void UIManager::Fields(engine::FieldVisitor& v) {
    v.Field("mainCanvas", mainCanvas);
}

void UIManager::Init() {
    if (!mainCanvas) {
        engine::Log::Error("主画布没有赋值 可能导致错误");
    }
}

void UIManager::OnStart() {
    gameService_ = GameLanuncher::Ins()->GetService<GameService>();
    GetAllUIBase();
    // An advertisement ends by a message from the SDK, which no window hears.
    coverCheck_ = engine::EveryUpdate([this] { RefreshFieldCover(); });
}

void UIManager::OnDestroy() {
    // The per-update callback captures a bare `this`, so it must end before the manager does.
    coverCheck_.Dispose();
}

bool UIManager::IsFieldCovered() const {
    // A help menu still loading counts as cover, so the field is held from the request on and not
    // only once the menu arrives.
    if (isLoadingHelpMenu || openHelpHnadle) {
        return true;
    }
    if (const SDKManager* sdk = SDKManager::Ins(); sdk && sdk->IsAdOnScreen()) {
        return true;
    }
    for (const auto& [name, window] : allUIBase) {
        if (const UIBase* w = window.Get(); w && w->CoversField()) {
            return true;
        }
    }
    return false;
}

bool UIManager::IsGameRunning() const {
    // Services go with the launcher.
    return GameLanuncher::Ins() && gameService_ && gameService_->IsProcessing();
}

void UIManager::RefreshFieldCover() {
    // Without a running game there is no field to hold.
    bool hold = IsGameRunning() && IsFieldCovered();
    // Writing only on a change leaves a time scale set elsewhere alone in between. A game that
    // ends while held makes `hold` false, which sets the scale back to 1.
    if (hold == holdingField_) {
        return;
    }
    holdingField_ = hold;
    engine::Time::SetTimeScale(hold ? 0.0f : 1.0f);
}

void UIManager::GetAllUIBase() {
    allUIBase.clear();
    for (UIBase* window : gameObject()->scene()->FindObjectsOfType<UIBase>()) {
        window->Init();
        if (window->isOpening) {
            window->OnOpen();
        }
        // typeid on the dereferenced pointer gives the window's actual class, not UIBase. On a
        // duplicate name emplace keeps the first window; the second has been initialised but isn't
        // in the map, so IsFieldCovered doesn't see it.
        std::string name = DemangledName(typeid(*window));
        engine::Log::Info("初始化UI: " + name);
        if (!allUIBase.emplace(name, window).second) {
            engine::Log::Error("Window twice in the scene: " + name);
        }
    }
}

void UIManager::LogMissing(const std::string& className) {
    engine::Log::Error(className + " 此字段UI没有在字典中存在");
}

void UIManager::OpenHelpMenu() {
    // The flag stays true after a successful load until CloseHelpMenu, so this also stops a second
    // menu while one is open.
    if (isLoadingHelpMenu) {
        return;
    }
    isLoadingHelpMenu = true;
    RefreshFieldCover();
    // Numbers tell late answers apart. Open (1), close, open (2): answer 1 finds the flag true
    // again, but 1 is not 2, so its instance is released and only answer 2 is kept.
    int request = ++helpRequest_;
    engine::GameObject* parent = mainCanvas ? mainCanvas->gameObject() : nullptr;
    engine::Ref<UIManager> self = this;
    engine::Engine::Current().assets().InstantiateAsync(
        "UI_HelpMenu", parent, [self, request](bool ok, engine::GameObject* instance) {
            UIManager* manager = self.Get();
            bool current = manager && manager->helpRequest_ == request;
            if (!ok || !instance) {
                // Nothing to close: the next press of the help button asks again.
                if (current) {
                    manager->isLoadingHelpMenu = false;
                }
                return;
            }
            // Also reached when the menu was closed during loading or the manager is gone; the new
            // instance then has no owner and must be released here.
            if (!current || !manager->isLoadingHelpMenu) {
                engine::Engine::Current().assets().ReleaseInstance(instance);
                return;
            }
            manager->openHelpHnadle = instance;
        });
}

void UIManager::CloseHelpMenu() {
    // Clearing the flag also turns away a load still under way. Both it and the handle must be
    // cleared before the refresh, since either one counts as cover.
    isLoadingHelpMenu = false;
    if (engine::GameObject* help = openHelpHnadle.Get()) {
        engine::Engine::Current().assets().ReleaseInstance(help);
    }
    openHelpHnadle = nullptr;
    RefreshFieldCover();
}
