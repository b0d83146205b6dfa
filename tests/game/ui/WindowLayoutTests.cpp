// Every window of the real game laid out on the phone and tablet shapes players have: nothing
// of the window in front lies (even partly) off the screen, and no two of its buttons overlap.
// Every language is tried, and no text a player can see is in another language than the one
// chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppScriptHost.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/storage/StoreTrouble.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Confirm.hpp"
#include "game/ui/UI_Finished.hpp"
#include "game/ui/UI_GameLose.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_GiftMenu.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/ui/UI_Ownership.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/ui/UI_Rebirth.hpp"
#include "game/ui/UI_SandBoxLose.hpp"
#include "game/ui/UI_Settings.hpp"
#include "game/ui/UI_SkinMenu.hpp"
#include "game/ui/UI_StoreNotice.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/ui/UI_TurntableReward.hpp"
#include "support/GameFixture.hpp"

namespace {

struct Shape {
    const char* name;
    int width, height;
};

// Landscape phones from the old 16:9 to today's tall ones, a 4:3 tablet and an ultra-wide.
const Shape kShapes[] = {
    {"16x9", 1920, 1080}, {"19.5x9", 2340, 1080}, {"20x9", 2400, 1080},
    {"4x3", 2048, 1536},  {"21x9", 2520, 1080},
};

// Whether `text` holds a Chinese character (CJK ideographs and full-width punctuation).
bool HasChinese(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (length == 3 && i + 2 < text.size()) {
            unsigned code = ((c & 0x0Fu) << 12) |
                            ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF)) {
                return true;
            }
        }
        i += static_cast<size_t>(length);
    }
    return false;
}

// Whether `text` holds a word of two or more Latin letters.
bool HasLatinWord(const std::string& text) {
    size_t run = 0;
    for (char c : text) {
        run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run >= 2) {
            return true;
        }
    }
    return false;
}

// Controls a window parks far out of sight on purpose while they have nothing to show.
bool ParkedOnPurpose(const engine::GameObject& o) {
    return o.name() == "FingerRoot" || o.name() == "TouchItemIcon";
}

bool Shows(const engine::GameObject& o) {
    for (engine::Graphic* g : o.GetComponents<engine::Graphic>()) {
        if (g->enabled() && g->color.a > 0.01f) {
            return true;
        }
    }
    return false;
}

// Whether two screen rectangles share more than a pixel's edge.
bool Cover(const engine::Rect& a, const engine::Rect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 1.0f && h > 1.0f;
}

engine::Rect ScreenRectOf(const engine::GameObject& o) {
    return o.GetComponent<engine::RectTransform>()->screenRect();
}

std::string Describe(const engine::Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ") " << r.width << "x" << r.height;
    return s.str();
}

}  // namespace

class WindowLayoutTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        CreateEngine();
        std::string error;
        eng->AddModule(engine::Renderer::CreateOffscreen(*eng, error));
        LoadScene();
        ASSERT_TRUE(RunUntilStarted());
        ui = Manager<UIManager>();
        game = Service<GameService>();
        Manager<PlayerManager>()->surviveDamage = 0.0f;
        GroundUnderPlayer();
    }

    // Elements of the window in front that stick out of the screen, and buttons that overlap.
    std::vector<std::string> LayoutFaults() {
        std::vector<std::string> faults;
        engine::InputScope* front = engine::UINavigation::current()->front();
        if (!front) {
            return {"no window is in front"};
        }
        engine::Rect screen{0.0f, 0.0f, static_cast<float>(eng->screenWidth()),
                            static_cast<float>(eng->screenHeight())};
        std::vector<std::pair<std::string, engine::Rect>> buttons;
        std::function<void(engine::GameObject&, bool)> walk = [&](engine::GameObject& o,
                                                                  bool scrolled) {
            if (!o.activeSelf() || ParkedOnPurpose(o)) {
                return;
            }
            auto* rt = o.GetComponent<engine::RectTransform>();
            if (!rt) {
                return;
            }
            engine::Rect r = rt->screenRect();
            if (!scrolled && Shows(o) &&
                (r.x < -1.0f || r.y < -1.0f || r.x + r.width > screen.width + 1.0f ||
                 r.y + r.height > screen.height + 1.0f)) {
                faults.push_back(o.Path() + " is cut off: " + Describe(r));
            }
            auto* button = o.GetComponent<engine::Button>();
            bool catcher = r.width >= screen.width && r.height >= screen.height;
            if (button && !scrolled && !catcher) {
                buttons.emplace_back(o.Path(), r);
            }
            // What a scroll area holds may lie beyond its view; the area itself is checked.
            bool inScroll = scrolled || o.GetComponent<engine::ScrollRect>() != nullptr;
            for (engine::GameObject* child : o.children()) {
                walk(*child, inScroll);
            }
        };
        walk(*front->gameObject(), false);
        for (size_t i = 0; i < buttons.size(); ++i) {
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                if (Cover(buttons[i].second, buttons[j].second)) {
                    faults.push_back(buttons[i].first + " overlaps " + buttons[j].first);
                }
            }
        }
        return faults;
    }

    // Texts on screen that are not in the language spoken, save the languages' own names on the
    // settings' language switch: in English any Chinese; in Chinese a text with no Chinese in it
    // but a Latin word (a title left in English), while key names inside a Chinese text
    // ("按 E", "Shift+方向键") and counts ("x3", "0/3") belong there.
    std::vector<std::string> WrongLanguageTexts() {
        const bool english = LanguageService::Ins()->Current() == "en";
        std::vector<std::string> found;
        engine::Rect screen{0.0f, 0.0f, static_cast<float>(eng->screenWidth()),
                            static_cast<float>(eng->screenHeight())};
        for (engine::Text* text : scene().FindObjectsOfType<engine::Text>()) {
            auto* rt = text->gameObject()->GetComponent<engine::RectTransform>();
            engine::Rect r = rt ? rt->screenRect() : engine::Rect{};
            bool onScreen = r.x < screen.width && r.x + r.width > 0.0f && r.y < screen.height &&
                            r.y + r.height > 0.0f;
            bool languageName = false;
            for (const LanguageService::Language& l : LanguageService::Ins()->Languages()) {
                languageName = languageName || text->text == l.name;
            }
            bool wrong = english ? HasChinese(text->text)
                                 : !HasChinese(text->text) && HasLatinWord(text->text);
            if (text->enabled() && onScreen && !languageName && wrong) {
                found.push_back(text->gameObject()->Path() + " shows \"" + text->text + "\"");
            }
        }
        return found;
    }

    // Every window closed again, back at the menu.
    void BackToMenu() {
        ui->CloseHelpMenu();
        for (auto& [name, window] : ui->allUIBase) {
            if (window && window->isOpening && name != "UI_Menu") {
                window->OnClose();
            }
        }
        game->GameNotStarted();
        Frames(2);
    }

    // Each window as a player meets it, opened in turn from a fresh start of the game.
    struct Scene {
        const char* name;
        std::function<void()> open;
    };
    std::vector<Scene> Scenes() {
        // As the menu's buttons do: the game starts and the menu makes way.
        auto play = [this](bool sandBox) {
            game->GameProcessing(sandBox);
            ui->CloseWindows<UI_Menu>();
        };
        auto showHudButtons = [] {
            GlobalEvent* bus = GlobalEvent::Ins();
            bus->ExecutionEvent<bool>(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive,
                                      true);
            bus->ExecutionEvent<bool>(eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
                                      true);
        };
        return {
            {"menu", [] {}},
            {"confirm", [this] { ui->OpenWindows<UI_Confirm>(); }},
            {"skins", [this] { ui->OpenWindows<UI_SkinMenu>(); }},
            {"wheel", [this] { ui->OpenWindows<UI_Turntable>(); }},
            {"wheel-reward",
             [this] {
                 ui->OpenWindowsObs<UI_TurntableReward>().Subscribe([](UI_TurntableReward* w) {
                     w->showRewards = {"0,0,30", "2,17,1"};
                 });
             }},
            {"help", [this] { ui->OpenHelpMenu(); }},
            {"hud-level",
             [this, play, showHudButtons] {
                 play(false);
                 showHudButtons();
                 ui->GetWindows<UI_GameProcessing>()->edibleItemButton->gameObject()->SetActive(
                     true);
             }},
            {"hud-sandbox",
             [this, play, showHudButtons] {
                 play(true);
                 showHudButtons();
             }},
            {"backpack",
             [this, play] {
                 play(true);
                 ui->OpenWindows<UI_Packer>();
             }},
            {"gift",
             [this, play] {
                 play(true);
                 ui->OpenWindows<UI_Packer>();
                 ui->OpenWindowsObs<UI_GiftMenu>().Subscribe(
                     [](UI_GiftMenu* w) { w->giftType = 1; });
             }},
            {"pause",
             [this, play] {
                 play(false);
                 ui->OpenWindows<UI_GamePause>();
             }},
            {"won",
             [this, play] {
                 play(false);
                 game->GameFinished(true);
             }},
            {"lost",
             [this, play] {
                 play(false);
                 game->GameFinished(false);
             }},
            {"rebirth",
             [this, play] {
                 play(true);
                 game->GameFinished(false);
             }},
            {"sandbox-over",
             [this, play] {
                 play(true);
                 game->GameFinished(false);
                 ui->OpenWindows<UI_SandBoxLose>();
                 ui->CloseWindows<UI_Rebirth>();
             }},
            {"ownership", [this] { ui->OpenWindows<UI_Ownership>(); }},
            {"settings", [this] { ui->OpenWindows<UI_Settings>(); }},
            {"store-notice",
             [this] {
                 // A record that could not be used tells the player once; later openings show
                 // the same words.
                 eng->prefs().ReportTrouble(engine::StoreTroubleKind::RecordKeptAside, "test");
                 ui->OpenWindows<UI_StoreNotice>();
             }},
        };
    }

    // Runs `check` in each language on each screen shape: a longer text must not push anything
    // out of its place either.
    void InEveryLanguageOnEveryShape(const std::function<void()>& check) {
        for (const LanguageService::Language& spoken : LanguageService::Ins()->Languages()) {
            SCOPED_TRACE(spoken.code);
            LanguageService::Ins()->SetLanguage(spoken.code);
            for (const Shape& shape : kShapes) {
                SCOPED_TRACE(shape.name);
                eng->SetScreenSize(shape.width, shape.height);
                check();
            }
        }
    }

    // Opens each window of Scenes() in turn and runs `check` on it.
    void InEveryWindow(const std::function<void()>& check) {
        for (const Scene& scene : Scenes()) {
            SCOPED_TRACE(scene.name);
            scene.open();
            Frames(3);
            check();
            BackToMenu();
        }
    }

    void ExpectOnlyTheSpokenLanguage() {
        for (const std::string& text : WrongLanguageTexts()) {
            ADD_FAILURE() << text;
        }
    }

    UIManager* ui = nullptr;
    GameService* game = nullptr;
};

TEST_F(WindowLayoutTest, EveryWindowFitsEveryScreenShapeWithoutOverlappingButtons) {
    InEveryLanguageOnEveryShape([this] {
        InEveryWindow([this] {
            for (const std::string& fault : LayoutFaults()) {
                ADD_FAILURE() << fault;
            }
        });
    });
}

TEST_F(WindowLayoutTest, NoWindowShowsATextInAnotherLanguage) {
    for (const LanguageService::Language& spoken : LanguageService::Ins()->Languages()) {
        SCOPED_TRACE(spoken.code);
        ASSERT_TRUE(LanguageService::Ins()->SetLanguage(spoken.code));
        InEveryWindow([this] { ExpectOnlyTheSpokenLanguage(); });
        // The gift menu under either gift's name, and the help for every device.
        game->GameProcessing(true);
        ui->CloseWindows<UI_Menu>();
        ui->OpenWindowsObs<UI_GiftMenu>().Subscribe([](UI_GiftMenu* w) { w->giftType = 0; });
        Frames(3);
        ExpectOnlyTheSpokenLanguage();
        BackToMenu();
        for (engine::InputDevice device :
             {engine::InputDevice::Touch, engine::InputDevice::Mouse, engine::InputDevice::Keyboard,
              engine::InputDevice::Gamepad}) {
            SCOPED_TRACE(static_cast<int>(device));
            eng->input().device = device;
            ui->OpenHelpMenu();
            Frames(3);
            ExpectOnlyTheSpokenLanguage();
            BackToMenu();
        }
    }
    ASSERT_TRUE(LanguageService::Ins()->SetLanguage("en"));
    // Texts a window sets as the player goes on: the settings' switches after a press, the
    // new world's width after a step, a tip of the HUD.
    UI_Settings* settings = ui->OpenWindows<UI_Settings>();
    engine::UINavigation::Press(*settings->vibrationButton.Get());
    UI_Confirm* confirm = ui->OpenWindows<UI_Confirm>();
    confirm->NextWidthOnClick();
    Frames(2);
    EXPECT_EQ(settings->vibrationText->text, "Off");
    EXPECT_EQ(confirm->widthText->text.rfind("World width: ", 0), 0u) << confirm->widthText->text;
    BackToMenu();
    game->GameProcessing(true);
    ui->CloseWindows<UI_Menu>();
    GlobalEvent::Ins()->ExecutionEvent<bool>(
        eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive, true);
    Frames(2);
    // Sleeping in the day is refused with a tip.
    engine::UINavigation::Press(*ui->GetWindows<UI_GameProcessing>()->sleepButton.Get());
    Frames(2);
    ExpectOnlyTheSpokenLanguage();
}

TEST_F(WindowLayoutTest, TheMenuKeepsItsTitleClearAndHidesTheWaitingPlayer) {
    engine::GameObject* menu = scene().Find("Main/Canvas/UI_Menu");
    ASSERT_NE(menu, nullptr);
    auto rectOf = [&](const std::string& path) { return ScreenRectOf(*menu->Find(path)); };
    std::vector<engine::Button*> buttons;
    menu->GetComponentsInChildren<engine::Button>(buttons);
    engine::GameObject* player = Manager<PlayerManager>()->GetPlayer()->gameObject();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        eng->SetScreenSize(shape.width, shape.height);
        Frames(30);
        for (const char* words : {"Title", "Subtitle"}) {
            for (engine::Button* button : buttons) {
                EXPECT_FALSE(Cover(rectOf(words), ScreenRectOf(*button->gameObject())))
                    << words << " under " << button->gameObject()->name();
            }
        }
        // The player waits at the origin, in the middle of the screen: the buttons' board
        // covers the whole figure, feet to head.
        engine::Camera* camera = engine::Camera::main();
        engine::Rect board = rectOf("Center/Board");
        for (float up : {0.0f, 1.0f, 2.0f}) {
            engine::Vector2 at =
                camera->WorldToScreenPoint(player->position().xy() + engine::Vector2{0.0f, up});
            EXPECT_TRUE(board.Contains(at)) << "the player shows at " << up << " units up";
        }
    }
}

// A notice about the save store may come at any moment: at start-up over the menu, in play over
// the HUD or a panel. Its band covers no button of the window below, nor the joystick or the
// menu's title, and stays on the screen. The windows that fill the screen leave it no free
// place; it lies over them for its few seconds.
TEST_F(WindowLayoutTest, TheStoreNoticeCoversNoButtonNorTheMenusTitle) {
    const std::set<std::string> screenFilling = {"backpack", "gift", "skins", "settings",
                                                 "wheel-reward"};
    UI_StoreNotice* notice = ui->GetWindows<UI_StoreNotice>();
    ASSERT_NE(notice, nullptr);
    engine::GameObject* band = notice->gameObject()->Find("Band");
    ASSERT_NE(band, nullptr);
    eng->prefs().ReportTrouble(engine::StoreTroubleKind::ReadFailed, "test");
    InEveryLanguageOnEveryShape([&] {
        for (const Scene& scene : Scenes()) {
            if (screenFilling.contains(scene.name)) {
                continue;
            }
            SCOPED_TRACE(scene.name);
            scene.open();
            Frames(3);
            // Opened again for each window: the band's own timer may have closed it meanwhile.
            notice->OnOpen();
            engine::Rect b = ScreenRectOf(*band);
            EXPECT_TRUE(b.x >= 0.0f && b.y >= 0.0f && b.x + b.width <= eng->screenWidth() &&
                        b.y + b.height <= eng->screenHeight())
                << "the band is cut off: " << Describe(b);
            engine::InputScope* below = engine::UINavigation::current()->front();
            ASSERT_NE(below, nullptr);
            std::vector<engine::GameObject*> kept;
            std::vector<engine::Button*> buttons;
            below->gameObject()->GetComponentsInChildren<engine::Button>(buttons);
            for (engine::Button* button : buttons) {
                engine::Rect r = ScreenRectOf(*button->gameObject());
                bool catcher = r.width >= eng->screenWidth() && r.height >= eng->screenHeight();
                if (button->gameObject()->activeInHierarchy() && !catcher) {
                    kept.push_back(button->gameObject());
                }
            }
            for (const char* part : {"Title", "Subtitle", "JoystickRoot/JoystickBG"}) {
                if (engine::GameObject* o = below->gameObject()->Find(part)) {
                    kept.push_back(o);
                }
            }
            for (engine::GameObject* o : kept) {
                EXPECT_FALSE(Cover(b, ScreenRectOf(*o))) << "the band covers " << o->Path();
            }
            notice->OnClose();
            BackToMenu();
        }
    });
}

// Each of the pause board's buttons has a place of its own on the board's inner panel, clear of
// the title band and of the message, in every language and on every shape.
TEST_F(WindowLayoutTest, ThePauseBoardKeepsItsButtonsOffItsTitleAndMessage) {
    game->GameProcessing(false);
    ui->CloseWindows<UI_Menu>();
    UI_GamePause* pause = ui->OpenWindows<UI_GamePause>();
    engine::GameObject* board = pause->gameObject()->Find("Board");
    ASSERT_NE(board, nullptr);
    std::vector<engine::Button*> buttons;
    board->GetComponentsInChildren<engine::Button>(buttons);
    ASSERT_EQ(buttons.size(), 3u);
    InEveryLanguageOnEveryShape([&] {
        Frames(2);
        engine::Rect panel = ScreenRectOf(*board->Find("Grain"));
        for (engine::Button* button : buttons) {
            engine::Rect b = ScreenRectOf(*button->gameObject());
            EXPECT_TRUE(panel.Contains({b.x, b.y}) &&
                        panel.Contains({b.x + b.width, b.y + b.height}))
                << button->gameObject()->name() << " leaves the panel: " << Describe(b);
            for (const char* part : {"TitleBar", "Hint"}) {
                EXPECT_FALSE(Cover(ScreenRectOf(*board->Find(part)), b))
                    << button->gameObject()->name() << " runs into " << part;
            }
        }
    });
}

TEST_F(WindowLayoutTest, TheJoystickAreaStaysClearOfThePlayersTapReach) {
    game->GameProcessing(false);
    ui->CloseWindows<UI_Menu>();
    Player* player = Manager<PlayerManager>()->GetPlayer();
    engine::RectTransform* area = ui->GetWindows<UI_GameProcessing>()->myJoystickRoot.Get();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        eng->SetScreenSize(shape.width, shape.height);
        Frames(60);
        // Taps count within clickRaduis of the chest, a unit above the feet.
        engine::Camera* camera = engine::Camera::main();
        engine::Vector2 chest = player->gameObject()->position().xy() + engine::Vector2{0, 1};
        float reach = player->clickRaduis;
        engine::Vector2 low = camera->WorldToScreenPoint(chest - engine::Vector2{reach, reach});
        engine::Vector2 high = camera->WorldToScreenPoint(chest + engine::Vector2{reach, reach});
        engine::Rect stick = area->screenRect();
        EXPECT_TRUE(stick.x + stick.width < low.x || stick.y + stick.height < low.y)
            << "the joystick area reaches " << Describe(stick) << ", the taps start at " << low.x
            << ", " << low.y << " (up to " << high.x << ", " << high.y << ")";
    }
}
