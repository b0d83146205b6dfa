// The in-game HUD through the real game: a headless run of the main scene, games started
// through the game service, touches, the mouse and keys played by scripts. The player's side of
// the bus is taken by a recorder registered before the scene loads, so every command the HUD
// raises is seen exactly as the player would receive it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppScriptHost.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_GameProcessing.hpp"
#include "game/ui/UI_Packer.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

// What reached the player's end of the bus, in order.
struct PlayerCommands {
    std::vector<std::string> names;
    std::vector<engine::Vector2> moves;

    int Count(const std::string& name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    void Clear() {
        names.clear();
        moves.clear();
    }
};

constexpr eGlobalEvent kPlayerEvents[] = {
    eGlobalEvent::PlayerJump,        eGlobalEvent::PlayerStop,       eGlobalEvent::PlayerAttack,
    eGlobalEvent::PlayerSleep,       eGlobalEvent::PlayerEdibleItem, eGlobalEvent::PlayerIgniteTNT,
    eGlobalEvent::CheckPlayerWeapon,
};

inline std::string Point(engine::Vector2 p) {
    std::ostringstream out;
    out << p.x << " " << p.y;
    return out.str();
}

inline void ExpectNear(engine::Vector2 actual, engine::Vector2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

class HudTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        CreateEngine();
        GlobalEvent* bus = GlobalEvent::Ins();
        for (eGlobalEvent event : kPlayerEvents) {
            bus->AddEvent(event, [this, event] { commands.names.emplace_back(ToString(event)); });
        }
        bus->AddEvent<engine::Vector2>(
            eGlobalEvent::PlayerMove,
            [this](engine::Vector2 direction) {
                commands.names.emplace_back("PlayerMove");
                commands.moves.push_back(direction);
            },
            false);
        LoadScene();
        ASSERT_TRUE(RunUntilStarted());
        hud = Manager<UIManager>()->GetWindows<UI_GameProcessing>();
        ASSERT_NE(hud, nullptr);
        userData = &Service<UserDataService>()->userData;
        // The first visit's help of each mode has a test of its own; elsewhere it would cover
        // the controls.
        userData->levelModeGuideComplete = true;
        userData->sandBoxGuidComplete = true;
        // The player stands and does not starve, so a game runs as long as a test needs.
        GroundUnderPlayer();
        Manager<PlayerManager>()->surviveDamage = 0.0f;
    }

    void StartGame(bool sandBox) {
        Service<GameService>()->GameProcessing(sandBox);
        Frames(1);
        commands.Clear();
    }
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    // A tap on a control of the HUD, by its path in the window.
    void Tap(const std::string& control) {
        Play("tap Main/Canvas/UI_GameProcessing/" + control + "\nwait 1\n");
    }

    // Screen points of the layout, whatever the window size.
    engine::Vector2 ScreenCentre(engine::Component* control) const {
        return control->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
    }
    engine::Vector2 JoystickScreenCentre() const { return ScreenCentre(hud->myJoystickBG.Get()); }
    // Screen pixels per canvas unit.
    float Scale() { return Manager<UIManager>()->mainCanvas->scaleFactor(); }
    engine::Vector2 ThumbPosition() const {
        return hud->myJoystickThumb->gameObject()->localPosition().xy();
    }
    bool Shown(engine::Component* control) const {
        return control->gameObject()->activeInHierarchy();
    }
    engine::Vector2 FingerPosition() const { return hud->fingerRoot->anchoredPosition(); }
    bool Sent(const std::string& analytics) const {
        std::vector<std::string> sent = Events();
        return std::find(sent.begin(), sent.end(), analytics) != sent.end();
    }

    PlayerCommands commands;
    UI_GameProcessing* hud = nullptr;
    UserData* userData = nullptr;
    AppScriptHost host;
};
