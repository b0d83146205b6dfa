// The window manager on the real game: windows placed on the main canvas before start-up are
// found, initialised and handed out by class; opening and closing move their panels; the help
// window is made from its asset on request and released on close; press hooks follow touches.
#include <gtest/gtest.h>

#include "app/AppScriptHost.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UIPointerHandler.hpp"
#include "game/ui/UI_HelpMenu.hpp"
#include "game/ui/UI_Ownership.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

namespace {

// A window that counts its own steps, which run even when the base steps change nothing.
class CountingWindow : public UIBase {
  public:
    // The base step runs first and the count goes up afterwards whatever the base did, which lets
    // a test tell a call that reached the window from one that also changed it.
    void OnOpen() override {
        UIBase::OnOpen();
        ++opens;
    }
    void OnClose() override {
        UIBase::OnClose();
        ++closes;
    }
    int opens = 0;
    int closes = 0;
};
// The manager looks windows up by class, so each window a test has to tell apart needs a class of
// its own, even with an empty body.
class StartsOpenWindow final : public CountingWindow {};
class StartsClosedWindow final : public CountingWindow {};
class OtherWindow final : public CountingWindow {};
class HiddenWindow final : public CountingWindow {};
class NeverPlacedWindow final : public UIBase {};

// The log is a member, so it captures from before the engine is created and sees the start-up
// messages. The canvas, manager and window pointers stay null until StartWithWindows has run.
class WindowManagerTest : public GameFixture {
  protected:
    // The real scene with a few windows added under its canvas, started.
    void StartWithWindows() {
        CreateEngine();
        LoadScene();
        canvas = scene().Find("Canvas");
        ASSERT_NE(canvas, nullptr);
        // The windows go in between loading the scene and running the start, because the manager
        // collects them during start-up. One added later would not have been there to register.
        openWindow = AddWindow<StartsOpenWindow>("Open", true);
        closedWindow = AddWindow<StartsClosedWindow>("Closed", false);
        otherWindow = AddWindow<OtherWindow>("Other", false);
        hidden = AddWindow<HiddenWindow>("Hidden", false);
        // The object is switched off before the start, which is what keeps this window out of the
        // manager's register.
        hidden->gameObject()->SetActive(false);
        ASSERT_TRUE(RunUntilStarted());
        manager = Manager<UIManager>();
        ASSERT_NE(manager, nullptr);
    }
    template <class T>
    T* AddWindow(const std::string& name, bool startsOpen) {
        engine::GameObject* object = scene().CreateGameObject(name, canvas);
        object->AddComponent<engine::RectTransform>();
        T* window = object->AddComponent<T>();
        // Set before the manager looks at the window, since this flag decides whether its panel
        // starts on screen or off it.
        window->isOpening = startsOpen;
        return window;
    }
    static engine::Vector2 PanelPosition(UIBase* window) {
        return window->PanelRect()->anchoredPosition();
    }
    // PlayScript hands back an empty text when the script ran through; anything else is shown by
    // the failed comparison.
    void Play(const std::string& text) { EXPECT_EQ(PlayScript(*eng, host, text), ""); }
    // Looked up by path on each call instead of being remembered, so after a close it gives null
    // and not a stale pointer.
    engine::GameObject* HelpWindow() { return scene().Find("Main/Canvas/UI_HelpMenu"); }

    engine::LogCapture log;
    AppScriptHost host;
    engine::GameObject* canvas = nullptr;
    UIManager* manager = nullptr;
    StartsOpenWindow* openWindow = nullptr;
    StartsClosedWindow* closedWindow = nullptr;
    OtherWindow* otherWindow = nullptr;
    HiddenWindow* hidden = nullptr;
};

// 1.5 widths of the canvas a 1280 x 720 screen shows (1920 canvas units).
constexpr float kOffScreen = 1.5f * 1920.0f;

}  // namespace

TEST_F(WindowManagerTest, WindowsOnActiveObjectsAreInitialisedAtStartAndHandedOutByClass) {
    StartWithWindows();
    EXPECT_EQ(manager->GetWindows<StartsOpenWindow>(), openWindow);
    EXPECT_EQ(manager->GetWindows<StartsClosedWindow>(), closedWindow);
    EXPECT_NE(manager->GetWindows<UI_Ownership>(), nullptr) << "the scene's own window";
    EXPECT_EQ(manager->GetWindows<HiddenWindow>(), nullptr) << "inactive objects are skipped";
    // A skipped window is not touched at all: its link to the manager stays empty as well.
    EXPECT_EQ(hidden->uIManager, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "初始化UI: StartsClosedWindow"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "初始化UI: UI_Ownership"));

    EXPECT_EQ(closedWindow->uIManager, manager);
    EXPECT_EQ(closedWindow->enablePosition, (engine::Vector2{0.0f, 0.0f}));
    // The closed place lies 1.5 canvas widths to the right, 1.5 x 1920 = 2880 units, at the same
    // height as the open place.
    EXPECT_EQ(closedWindow->disablePosition, (engine::Vector2{kOffScreen, 0.0f}));
    EXPECT_EQ(PanelPosition(closedWindow), (engine::Vector2{kOffScreen, 0.0f}))
        << "a window that starts closed is put off screen before anybody closes it";
    EXPECT_EQ(closedWindow->opens, 0);

    // The open window got its OnOpen at start; the base steps saw it open already, so made no
    // `comp` and did not reorder it.
    EXPECT_TRUE(openWindow->isOpening);
    EXPECT_EQ(openWindow->opens, 1);
    EXPECT_EQ(PanelPosition(openWindow), (engine::Vector2{0.0f, 0.0f}));
    EXPECT_EQ(openWindow->comp, nullptr);
}

TEST_F(WindowManagerTest, OpeningPutsThePanelOnScreenInFrontAndClosingDisposesItsSubscriptions) {
    StartWithWindows();
    EXPECT_EQ(manager->OpenWindows<StartsClosedWindow>(), closedWindow);
    EXPECT_TRUE(closedWindow->isOpening);
    EXPECT_EQ(PanelPosition(closedWindow), (engine::Vector2{0.0f, 0.0f}));
    // The last child of the canvas is the one in front, so opening has to move the window to the
    // end of the list.
    EXPECT_EQ(canvas->children().back(), closedWindow->gameObject());
    ASSERT_NE(closedWindow->comp, nullptr);

    engine::Subject<int> source;
    int seen = 0;
    // Subscriptions put into comp live as long as the window is open. The value 1 arrives, the
    // close disposes the set, and the 2 sent afterwards must not be counted.
    closedWindow->comp->Add(source.Subscribe([&](int) { ++seen; }));
    source.OnNext(1);
    EXPECT_EQ(manager->CloseWindows<StartsClosedWindow>(), closedWindow);
    EXPECT_FALSE(closedWindow->isOpening);
    EXPECT_EQ(PanelPosition(closedWindow), (engine::Vector2{kOffScreen, 0.0f}));
    source.OnNext(2);
    EXPECT_EQ(seen, 1) << "closing ends what the window subscribed while open";
    // The subject itself has let go of the subscriber too; the callback is not merely being
    // skipped.
    EXPECT_EQ(source.SubscriberCount(), 0u);

    // A window opens and closes itself and others through its base.
    EXPECT_EQ(closedWindow->OpenWindows<OtherWindow>(), otherWindow);
    EXPECT_TRUE(otherWindow->isOpening);
    EXPECT_EQ(otherWindow->CloseWindows<OtherWindow>(), otherWindow);
    EXPECT_FALSE(otherWindow->isOpening);
}

TEST_F(WindowManagerTest, OpeningAnOpenWindowOrClosingAClosedOneRunsOnlyTheWindowsOwnSteps) {
    StartWithWindows();
    manager->OpenWindows<StartsClosedWindow>();
    // Kept as a bare pointer to compare identity later: a second opening of the open window must
    // leave this very set in place, or its subscriptions would be lost.
    engine::CompositeDisposable* firstComp = closedWindow->comp.get();
    manager->OpenWindows<OtherWindow>();  // now in front

    manager->OpenWindows<StartsClosedWindow>();
    EXPECT_EQ(closedWindow->opens, 2) << "the window's own steps run again";
    EXPECT_EQ(closedWindow->comp.get(), firstComp) << "its subscriptions are kept";
    EXPECT_EQ(canvas->children().back(), otherWindow->gameObject()) << "not brought forward";

    manager->CloseWindows<StartsClosedWindow>();
    // Reading firstComp after the close relies on closing to dispose the set without freeing it.
    // From the next opening on, comp may hold another set and this pointer must no longer be used.
    EXPECT_TRUE(firstComp->IsDisposed());
    manager->CloseWindows<StartsClosedWindow>();
    // The second close still reaches the window's own step, but the panel is not pushed a further
    // 2880 units away.
    EXPECT_EQ(closedWindow->closes, 2);
    EXPECT_EQ(PanelPosition(closedWindow), (engine::Vector2{kOffScreen, 0.0f}));

    manager->OpenWindows<StartsClosedWindow>();
    ASSERT_NE(closedWindow->comp, nullptr);
    EXPECT_FALSE(closedWindow->comp->IsDisposed()) << "each opening has a fresh set";
}

TEST_F(WindowManagerTest, AnUnregisteredClassIsAnErrorOnlyWhenOpenedOrClosed) {
    StartWithWindows();
    const std::string error = "NeverPlacedWindow 此字段UI没有在字典中存在";
    EXPECT_EQ(manager->GetWindows<NeverPlacedWindow>(), nullptr);
    bool handed = false;
    // Asking for an unknown class and subscribing to its opening are both quiet: the callback does
    // not run and no error is logged. The direct open and close below add one error apiece, so the
    // count goes 0, 1, 2.
    manager->OpenWindowsObs<NeverPlacedWindow>().Subscribe(
        [&](NeverPlacedWindow*) { handed = true; });
    EXPECT_FALSE(handed);
    EXPECT_EQ(log.Count(error), 0u);

    EXPECT_EQ(manager->OpenWindows<NeverPlacedWindow>(), nullptr);
    EXPECT_EQ(log.Count(error), 1u);
    EXPECT_EQ(manager->CloseWindows<NeverPlacedWindow>(), nullptr);
    EXPECT_EQ(log.Count(error), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, error));
}

TEST_F(WindowManagerTest, AnObservedOpeningHandsTheWindowOverWhileStillClosed) {
    StartWithWindows();
    // Starts as true so that the false expected below can come only from the callback having run
    // and seen a closed window.
    bool wasOpen = true;
    int handed = 0;
    auto source = manager->OpenWindowsObs<StartsClosedWindow>();
    source.Subscribe([&](StartsClosedWindow* window) {
        wasOpen = window->isOpening;
        ++handed;
    });
    EXPECT_FALSE(wasOpen);
    // Subscribing does the opening: the callback gets the window first, and it is open by the time
    // Subscribe returns.
    EXPECT_TRUE(closedWindow->isOpening);
    source.Subscribe([&](StartsClosedWindow*) { ++handed; });
    EXPECT_EQ(handed, 2) << "every subscription hands the window over and opens it";
    EXPECT_EQ(closedWindow->opens, 2);
}

TEST_F(WindowManagerTest, AMissingMainCanvasIsReportedOnceAtStartUp) {
    // The scene is about to be edited, so the test works on a copy of the assets, and it must do
    // so before assetsDir is read or written.
    UseAssetCopy();
    std::ifstream in(assetsDir / "scenes/Main.json");
    engine::Json main = engine::Json::parse(in);
    // Finds the UIManager object under Managers by name and removes one field from its first
    // component. If the names no longer matched, the scene would be written back unaltered and the
    // count of one message below would fail.
    for (engine::Json& group : main["children"]) {
        if (group["name"] == "Managers") {
            for (engine::Json& child : group["children"]) {
                if (child["name"] == "UIManager") {
                    child["components"][0].erase("mainCanvas");
                }
            }
        }
    }
    // Has to be written before StartGame, which loads the scene from this file.
    WriteAsset("scenes/Main.json", main.dump(2));
    StartGame();
    // Thirty more frames show that the message comes once and not again in each frame.
    Frames(30);
    EXPECT_EQ(log.Count("主画布没有赋值 可能导致错误"), 1u);
    EXPECT_NE(Manager<UIManager>()->GetWindows<UI_Ownership>(), nullptr)
        << "the windows are registered all the same";
}

TEST_F(WindowManagerTest, TheHelpWindowIsMadeOnceOnRequestAndReleasedOnClose) {
    StartWithWindows();
    EXPECT_EQ(log.Count("主画布没有赋值 可能导致错误"), 0u);
    manager->OpenHelpMenu();
    manager->OpenHelpMenu();  // ignored while the first request is in flight
    EXPECT_TRUE(manager->isLoadingHelpMenu);
    EXPECT_EQ(HelpWindow(), nullptr) << "the asset arrives in a later frame";
    Frames(2);
    manager->OpenHelpMenu();  // and while the window is up
    Frames(2);
    // Counted among the canvas children because a lookup by path gives one object and would hide a
    // second copy.
    int helpWindows = 0;
    for (engine::GameObject* child : canvas->children()) {
        helpWindows += child->name() == "UI_HelpMenu" ? 1 : 0;
    }
    EXPECT_EQ(helpWindows, 1);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(manager->openHelpHnadle.Get(), HelpWindow());

    manager->CloseHelpMenu();
    EXPECT_FALSE(manager->isLoadingHelpMenu);
    // The window is gone as soon as the close returns, without a frame in between, and the request
    // flag is cleared so that a new request is accepted.
    EXPECT_EQ(HelpWindow(), nullptr);
    manager->OpenHelpMenu();
    Frames(2);
    EXPECT_NE(HelpWindow(), nullptr) << "it can be asked for again";
}

TEST_F(WindowManagerTest, AHelpWindowArrivingAfterItsCloseOrFailingToLoadLeavesNothingBehind) {
    StartWithWindows();
    manager->OpenHelpMenu();
    // The close comes while the asset is still on its way. Three frames then give it time to
    // arrive, and no window may appear from it.
    manager->CloseHelpMenu();
    Frames(3);
    EXPECT_EQ(HelpWindow(), nullptr) << "a late arrival is given back at once";

    // Makes the next load of this asset fail, once. The request after it loads normally, provided
    // the failure has cleared the loading flag.
    eng->assets().FailNext("UI_HelpMenu", 1);
    manager->OpenHelpMenu();
    Frames(3);
    EXPECT_EQ(HelpWindow(), nullptr);
    EXPECT_FALSE(manager->isLoadingHelpMenu) << "a failed load does not block the next request";
    manager->OpenHelpMenu();
    Frames(3);
    EXPECT_NE(HelpWindow(), nullptr);
}

TEST_F(WindowManagerTest, TheHelpWindowsBackButtonClosesItAndOnlyTheFirstCloseIsReported) {
    StartWithWindows();
    // Two full rounds of opening and tapping back: the window closes both times, but page005 is
    // reported a single time, and firstClickTips is false afterwards.
    for (int round = 0; round < 2; ++round) {
        manager->OpenHelpMenu();
        Frames(2);
        ASSERT_NE(HelpWindow(), nullptr);
        Play("tap Main/Canvas/UI_HelpMenu/Board/BackButton\nwait 1\n");
        EXPECT_EQ(HelpWindow(), nullptr) << "round " << round;
        EXPECT_FALSE(manager->isLoadingHelpMenu);
    }
    std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "page005"), 1);
    EXPECT_FALSE(Service<UserDataService>()->userData.firstClickTips);
}

TEST_F(WindowManagerTest, APressHookActsWhenTheTouchGoesDownAndWhenItLifts) {
    StartWithWindows();
    engine::GameObject* control = scene().CreateGameObject("HoldButton", canvas);
    control->AddComponent<engine::RectTransform>()->SetSizeDelta({200.0f, 200.0f});
    control->AddComponent<engine::Image>();
    auto* hook = control->AddComponent<UIPointerHandler>();
    std::vector<std::string> calls;
    hook->downCallBack = [&] { calls.push_back("down@" + std::to_string(eng->frameCount())); };
    hook->upCallBack = [&] { calls.push_back("up@" + std::to_string(eng->frameCount())); };
    // Script touches are given as screen positions, so the point is taken from the control's
    // rectangle on screen and not from its canvas position.
    engine::Vector2 centre = control->GetComponent<engine::RectTransform>()->screenRect().center();
    std::string at = std::to_string(centre.x) + " " + std::to_string(centre.y);
    // Taken just before the script runs: the press must be reported in this same frame, and after
    // waiting five frames the lift in frame start + 5.
    long start = eng->frameCount();
    Play("touch down 0 " + at + "\nwait 5\ntouch up 0 " + at + "\nwait 1\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "down@" + std::to_string(start));
    EXPECT_EQ(calls[1], "up@" + std::to_string(start + 5)) << "held for five frames";

    // Leaves the hook component in place without callbacks. A press and a lift must then pass
    // without a call, and the list stays at two entries.
    hook->downCallBack = nullptr;
    hook->upCallBack = nullptr;
    Play("touch down 0 " + at + "\nwait 1\ntouch up 0 " + at + "\nwait 1\n");
    EXPECT_EQ(calls.size(), 2u) << "empty hooks are simply skipped";
}
