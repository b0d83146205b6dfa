// The window manager. At start-up it finds every window (UIBase) on an active object of the
// scene, initialises it, opens the ones the scene marks open and keeps one window per class
// name; from then on windows are opened, closed and handed out by class. The help window is
// the one window made at run time: instantiated from its asset under the main canvas on
// request and released when it closes. While a game runs and a window, the help or an
// advertisement covers the play field, the manager holds the game's time scale at 0, so
// nothing behind moves, hurts or drains; it gives the time back when the field is clear.
#pragma once

#include <map>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/core/CallBack.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/core/TypeName.hpp"
#include "game/ui/UIBase.hpp"

class GameService;

// A source that hands a window to each subscriber, then opens it: the subscriber configures
// the window while it is still closed. It never completes, and there is nothing to stop.
template <class T>
class UIOpenSource {
  public:
    explicit UIOpenSource(T* window) : window_(window) {}
    engine::Disposable Subscribe(const CallBack<T*>& onWindow) const {
        if (T* window = window_.Get()) {
            onWindow(window);
            window->OnOpen();
        }
        return engine::Disposable();
    }

  private:
    engine::Ref<T> window_;
};

class UIManager : public ManagerBase {
  public:
    engine::Ref<engine::Canvas> mainCanvas;
    std::map<std::string, engine::Ref<UIBase>> allUIBase;
    bool isLoadingHelpMenu = false;
    engine::Ref<engine::GameObject> openHelpHnadle;

    void Init() override;
    void OnStart() override;
    void GetAllUIBase();

    template <class T>
    T* GetWindows() const {
        auto it = allUIBase.find(TypeName<T>());
        return it == allUIBase.end() ? nullptr : dynamic_cast<T*>(it->second.Get());
    }

    template <class T>
    T* OpenWindows() {
        T* window = GetWindows<T>();
        if (!window) {
            LogMissing(TypeName<T>());
            return nullptr;
        }
        window->OnOpen();
        return window;
    }

    template <class T>
    T* CloseWindows() {
        T* window = GetWindows<T>();
        if (!window) {
            LogMissing(TypeName<T>());
            return nullptr;
        }
        window->OnClose();
        return window;
    }

    template <class T>
    UIOpenSource<T> OpenWindowsObs() const {
        return UIOpenSource<T>(GetWindows<T>());
    }

    void OpenHelpMenu();
    void CloseHelpMenu();

    // Whether a window, the help or an advertisement hides the play field now.
    bool IsFieldCovered() const;
    // Holds or frees the game's time by what covers the field; called by whatever opens or
    // closes a cover, and every frame for advertisements that end by a message.
    void RefreshFieldCover();
    bool IsHoldingField() const { return holdingField_; }
    bool IsGameRunning() const;
    void OnDestroy() override;

    void Fields(engine::FieldVisitor& v) override;

  private:
    static void LogMissing(const std::string& className);
    // Which request the help window in flight belongs to, so that a load finishing after its
    // window was already closed is given back at once.
    int helpRequest_ = 0;
    bool holdingField_ = false;
    GameService* gameService_ = nullptr;
    engine::Disposable coverCheck_;
};

template <class T>
T* UIBase::OpenWindows() {
    return uIManager ? uIManager->OpenWindows<T>() : nullptr;
}

template <class T>
T* UIBase::CloseWindows() {
    return uIManager ? uIManager->CloseWindows<T>() : nullptr;
}
