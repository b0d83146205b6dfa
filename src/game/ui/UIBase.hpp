// Every window of the game is a UIBase on the main canvas. A window is never hidden or
// destroyed: it is open while its panel sits on screen at `enablePosition`, in front of its
// siblings, and closed while the panel waits 1.5 screen widths to the right (further out
// when the window grows wider, so a resized window never shows a closed one). `isOpening` is
// the truth about which of the two it is; its value in the scene says how the window starts.
// Subscriptions made while the window is open go into `comp`, which is made anew on every
// opening and disposed on closing. Every window is an input scope (its layout says which button
// Escape presses); the one in front has the keys and the pad.
#pragma once

#include <memory>

#include "engine/rx/Disposable.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/RectTransform.hpp"

class UIManager;

class UIBase : public engine::Component {
  public:
    bool isOpening = false;
    UIManager* uIManager = nullptr;
    engine::Vector2 enablePosition{};
    engine::Vector2 disablePosition{};
    // Null until the first opening, unless a window that starts open makes its own in Init.
    std::unique_ptr<engine::CompositeDisposable> comp;

    virtual void Init();
    virtual void OnOpen();
    virtual void OnClose();
    // The player switched languages while the window is open: texts the window builds in code
    // are built again (those of the layout follow by themselves).
    virtual void OnLanguageChanged() {}

    // Forward to the window manager, for windows that open or close themselves and others.
    template <class T>
    T* OpenWindows();
    template <class T>
    T* CloseWindows();

    engine::RectTransform* PanelRect() const { return panelRect.Get(); }
    // Whether this window is the one in front, the only one that reads keys and pads.
    bool IsInFront() const;
    // Whether the window hides the play field, which then stands still (the window manager
    // holds the game's time while any window or advertisement covers it). A window opened over
    // a running game does, unless it says otherwise; the menu and the end-of-game panels open
    // between games and close as the next one starts.
    virtual bool CoversField() const { return isOpening && openedOverGame_; }

    void Update() override;
    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  protected:
    engine::Ref<engine::RectTransform> panelRect;

  private:
    void PlacePanel(engine::Vector2 position);
    // 1.5 widths of the canvas, in its units: off the right edge at the canvas's size now.
    float ParkingX() const;

    engine::Disposable languageFollow_;
    bool openedOverGame_ = false;
};

// The manager's header completes the forwarding templates above.
#include "game/ui/UIManager.hpp"
