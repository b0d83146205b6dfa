// Desktop habits on the real game's windows, driven by scripted keys and the mouse: the focus
// goes back to where it was when a window closes, Space presses like Return, the button under
// a resting mouse is the hovered one, and closed windows stay out of a window made wider.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputScope.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Settings.hpp"

namespace {

std::string Press(const std::string& key) {
    return "key down " + key + "\nwait 1\nkey up " + key + "\nwait 2\n";
}

class DesktopControlsTest : public MenuFixture {
  protected:
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    engine::UINavigation& navigation() { return *engine::UINavigation::current(); }
    engine::Button* Button(const std::string& path) {
        return Object(path)->GetComponent<engine::Button>();
    }
    std::string MouseAt(engine::Button* button) {
        engine::Vector2 c =
            button->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
        return "mouse move " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 1\n";
    }
    // The mouse moves onto the button, and clicks it.
    std::string Click(engine::Button* button) {
        engine::Vector2 c =
            button->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
        std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        return "mouse move " + at + "\nwait 1\nmouse down " + at + "\nwait 1\nmouse up " + at +
               "\nwait 3\n";
    }
    // Walks the menu's focus onto `target` with the arrow keys.
    void FocusOn(engine::Button* target) {
        for (int i = 0; i < 12 && navigation().selected() != target; ++i) {
            engine::Button* from = navigation().selected();
            if (!from) {
                Play(Press("down"));
                continue;
            }
            engine::Vector2 a =
                from->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
            engine::Vector2 b =
                target->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
            engine::Vector2 d = b - a;
            bool across = std::abs(d.x) > std::abs(d.y);
            Play(Press(across ? (d.x > 0 ? "right" : "left") : (d.y > 0 ? "up" : "down")));
        }
        ASSERT_EQ(navigation().selected(), target);
    }
};

}  // namespace

TEST_F(DesktopControlsTest, TheFocusComesBackToTheButtonThatOpenedAWindowAndSpacePressesIt) {
    StartGame();
    engine::Button* settingsButton = Button("UI_Menu/SettingsButton");
    FocusOn(settingsButton);
    Play(Press("space"));
    ASSERT_TRUE(Window<UI_Settings>()->isOpening) << "Space pressed the focused button";
    EXPECT_NE(navigation().selected(), settingsButton);

    Play(Press("escape"));
    ASSERT_FALSE(Window<UI_Settings>()->isOpening);
    EXPECT_EQ(navigation().selected(), settingsButton) << "shown at once, where it was";
    Play(Press("return"));
    EXPECT_TRUE(Window<UI_Settings>()->isOpening) << "the next Return goes on from there";
}

TEST_F(DesktopControlsTest, AfterMouseClicksTheFirstKeyShowsTheFocusOnTheButtonClicked) {
    StartGame();
    engine::Button* settingsButton = Button("UI_Menu/SettingsButton");
    Play(Click(settingsButton));
    ASSERT_TRUE(Window<UI_Settings>()->isOpening);
    Play(Click(Button("UI_Settings/Board/CloseButton")));
    ASSERT_FALSE(Window<UI_Settings>()->isOpening);
    EXPECT_EQ(navigation().selected(), nullptr) << "a mouse player sees no focus until a key";
    Play(Press("down"));
    EXPECT_EQ(navigation().selected(), settingsButton);

    // Closed with a key instead, the window hands the focus back at once.
    Play(Click(settingsButton));
    Play(Press("escape"));
    EXPECT_EQ(navigation().selected(), settingsButton);
}

TEST_F(DesktopControlsTest, TheButtonUnderARestingMouseIsHoveredUntilAFingerTouches) {
    StartGame();
    engine::EventSystem& events = *engine::EventSystem::current();
    engine::Button* start = Button("UI_Menu/Center/StartButton");
    engine::Button* settingsButton = Button("UI_Menu/SettingsButton");
    EXPECT_EQ(events.hovered(), nullptr) << "no mouse seen yet";
    Play(MouseAt(start));
    EXPECT_EQ(events.hovered(), start);
    Play(MouseAt(settingsButton));
    EXPECT_EQ(events.hovered(), settingsButton);
    // A window opening under the mouse takes the hover from the menu below it.
    Manager<UIManager>()->OpenWindows<UI_Settings>();
    Play("wait 2\n");
    EXPECT_NE(events.hovered(), settingsButton);
    Manager<UIManager>()->CloseWindows<UI_Settings>();
    Play("wait 2\n");
    EXPECT_EQ(events.hovered(), settingsButton);
    // A touch is no mouse: nothing stays lit under the finger's last place.
    Tap("UI_Menu/SettingsButton");
    Manager<UIManager>()->CloseWindows<UI_Settings>();
    Play("wait 2\n");
    EXPECT_EQ(events.hovered(), nullptr);
}

TEST_F(DesktopControlsTest, ClosedWindowsStayOutOfAWindowMadeWider) {
    StartGame();
    // A window first as wide as a phone held sideways, then pulled far wider than 8:3.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1800, 500}, std::pair{3200, 500}}) {
        eng->SetScreenSize(w, h);
        Play("wait 2\n");
        engine::InputScope* front = navigation().front();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->gameObject()->name(), "UI_Menu") << w << "x" << h;
        for (const auto& [name, ref] : Manager<UIManager>()->allUIBase) {
            UIBase* window = ref.Get();
            if (window && !window->isOpening) {
                EXPECT_FALSE(window->gameObject()->GetComponent<engine::InputScope>()->IsOpen())
                    << window->gameObject()->name() << " in view at " << w << "x" << h;
            }
        }
    }
}
