// The settings window on the real game: reached from the main menu and the pause panel, every
// change saved under "Settings" and applied to the sound module at once, and a record that is
// missing, damaged or out of range read as the defaults (or the nearest allowed value).
#include <gtest/gtest.h>

#include "engine/audio/AudioModule.hpp"
#include "game/core/GameService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/ui/UI_GamePause.hpp"
#include "game/ui/UI_Settings.hpp"

namespace {

// Drives the settings window by taps and compares three places afterwards: the window's own
// fields, the sound module and the stored text. A test may stop the game and start it again to see
// a record read back, so the window and the sound module are always reached through the members
// below and not through pointers saved from an earlier run.
class SettingsTest : public MenuFixture {
  protected:
    // The sound module has to exist before the scene loads, since the tests expect the stored
    // volumes in it right after the start. `audio` is set here so that it points at the module of
    // the engine now running.
    void BeforeSceneLoads() override {
        audio = eng->AddModule(engine::AudioModule::Create(*eng, false));
    }
    // Looked up on each call, so after a restart it gives the window of the new run.
    UI_Settings* settings() { return Window<UI_Settings>(); }
    engine::AudioModule* audio = nullptr;
};

// A row's text is stored, read by a fresh start, then compared in the window and the sound module.
// Text that is no JSON object costs the whole record and logs an error. Inside an object the
// fields are judged one by one without an error: 7 and -1 become 1.0 and 0.0, "loud" and a 1 in
// place of true give way to the defaults, and the unknown "extra" is passed over.
TEST_F(SettingsTest, AStoredRecordIsReadLikeThisOrGivesTheDefaults) {
    const GameSettings defaults;
    const struct {
        const char* stored;
        GameSettings expected;
        bool complains;
    } cases[] = {
        {nullptr, defaults, false},
        {"not a record {", defaults, true},
        {"[1, 2]", defaults, true},
        {R"({"effectsVolume": 0.3, "musicVolume": 0.0, "fullscreen": true, "vibration": false})",
         {0.3f, 0.0f, true, false},
         false},
        {R"({"effectsVolume": 7, "musicVolume": -1})", {1.0f, 0.0f, false, true}, false},
        {R"({"effectsVolume": "loud", "fullscreen": 1, "extra": null})", defaults, false},
    };
    for (const auto& c : cases) {
        // The store file is removed and written while no game runs, because the record is read at
        // the next start.
        StopGame();
        std::filesystem::remove(dataDir / "prefs.sqlite3");
        if (c.stored) {
            StoreText("Settings", c.stored);
        }
        // Made anew for each row and before the start, so an error logged for an earlier row can't
        // count for this one.
        engine::LogCapture log;
        StartGame();
        EXPECT_EQ(settings()->settings, c.expected) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(audio->effectsVolume(), c.expected.effectsVolume);
        EXPECT_EQ(audio->musicVolume(), c.expected.musicVolume);
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Settings record unreadable"), c.complains);
    }
}

TEST_F(SettingsTest, TheMenuOpensItAndEveryChangeIsSavedAndHeardAtOnce) {
    StartGame();
    Tap("UI_Menu/SettingsButton");
    ASSERT_TRUE(settings()->isOpening);
    for (int i = 0; i < 3; ++i) {
        Tap("UI_Settings/Board/EffectsRow/DownButton");
    }
    // Music starts one step above 0.5, as the pause test shows with a single tap down. Taps made
    // at full leave it at exactly 1.0.
    for (int i = 0; i < 12; ++i) {
        Tap("UI_Settings/Board/MusicRow/UpButton");
    }
    // Fullscreen starts off and vibration on, so these two taps try a switch in both directions,
    // seen below as 开 (on) and 关 (off).
    Tap("UI_Settings/Board/FullscreenRow/SwitchButton");
    Tap("UI_Settings/Board/VibrationRow/SwitchButton");
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.7f);
    EXPECT_EQ(audio->musicVolume(), 1.0f) << "no louder than full";
    EXPECT_EQ(settings()->effectsText->text, "70%");
    EXPECT_EQ(settings()->fullscreenText->text, "开");
    EXPECT_EQ(settings()->vibrationText->text, "关");
    EXPECT_FLOAT_EQ(settings()->effectsBar->fillAmount, 0.7f);
    ASSERT_TRUE(Shown("UI_Settings/Board/LanguageRow")) << "two languages to choose from";
    // Compared before the window is closed, so the saving must come from the taps themselves. The
    // order of the fields and the short form 0.7 are part of the check.
    EXPECT_EQ(StoredText("Settings"),
              R"({"effectsVolume":0.7,"musicVolume":1.0,"fullscreen":true,"vibration":false})");

    Tap("UI_Settings/Board/CloseButton");
    EXPECT_FALSE(settings()->isOpening);
    StopGame();
    StartGame();
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.7f) << "kept across a restart";
    EXPECT_TRUE(settings()->settings.fullscreen);
}

// The language is kept under a key of its own, apart from the "Settings" record. With two
// languages the switch goes zh, en, zh.
TEST_F(SettingsTest, ItsLanguageRowSwitchesTheInterfaceAndTheChoiceIsKept) {
    StartGame();
    Tap("UI_Menu/SettingsButton");
    ASSERT_TRUE(Shown("UI_Settings/Board/LanguageRow"));
    ASSERT_EQ(LanguageService::Ins()->Current(), "zh");
    EXPECT_EQ(settings()->languageText->text, "中文");
    Tap("UI_Settings/Board/LanguageRow/SwitchButton");
    EXPECT_EQ(LanguageService::Ins()->Current(), "en");
    EXPECT_EQ(settings()->languageText->text, "English");
    EXPECT_EQ(StoredText(LanguageService::kPreferenceKey), "en");
    StopGame();
    StartGame();
    EXPECT_EQ(LanguageService::Ins()->Current(), "en") << "kept across a restart";
    // The restart leads back to the menu, so the window has to be opened again before its row can
    // be tapped.
    Tap("UI_Menu/SettingsButton");
    Tap("UI_Settings/Board/LanguageRow/SwitchButton");
    EXPECT_EQ(LanguageService::Ins()->Current(), "zh") << "the row goes round";
}

TEST_F(SettingsTest, ThePausePanelOpensItAndIsStillThereAfterIt) {
    StartGame();
    // Set before the start button is tapped, as the check below wants that tap to lead straight
    // into play.
    Service<UserDataService>()->userData.levelModeGuideComplete = true;
    Tap("UI_Menu/Center/StartButton");
    ASSERT_TRUE(Service<GameService>()->IsProcessing());
    Tap("UI_GameProcessing/PauseButton");
    ASSERT_TRUE(Window<UI_GamePause>()->isOpening);
    Tap("UI_GamePause/Board/SettingsButton");
    ASSERT_TRUE(settings()->isOpening);
    Tap("UI_Settings/Board/MusicRow/DownButton");
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.5f) << "while the game stands still";
    Tap("UI_Settings/Board/CloseButton");
    EXPECT_TRUE(Window<UI_GamePause>()->isOpening);
    // Closing the settings must not let time run again: the pause panel beneath still holds the
    // game.
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

}  // namespace

// A fresh start gives one switch in each state, so both looks can be compared within one window.
TEST_F(SettingsTest, ASwitchThatIsOnLooksUnlikeOneThatIsOff) {
    StartGame();
    Tap("UI_Menu/SettingsButton");
    ASSERT_FALSE(settings()->settings.fullscreen);
    ASSERT_TRUE(settings()->settings.vibration);
    auto face = [&](const engine::Ref<engine::Button>& b) {
        return b->gameObject()->GetComponent<engine::Image>()->color;
    };
    auto shadow = [&](const engine::Ref<engine::Button>& b) {
        return b->gameObject()->Find("Shadow")->GetComponent<engine::Image>()->color;
    };
    EXPECT_NE(face(settings()->fullscreenButton), face(settings()->vibrationButton));
    EXPECT_NE(shadow(settings()->fullscreenButton), shadow(settings()->vibrationButton));
    EXPECT_NE(settings()->fullscreenText->color, settings()->vibrationText->color);

    // Switching both over swaps their looks.
    engine::Color offFace = face(settings()->fullscreenButton);
    // These are copies of the colours, taken before the taps, so they keep the old looks for the
    // crosswise comparison below: a look must follow the state, not the row.
    engine::Color onFace = face(settings()->vibrationButton);
    Tap("UI_Settings/Board/FullscreenRow/SwitchButton");
    Tap("UI_Settings/Board/VibrationRow/SwitchButton");
    EXPECT_EQ(face(settings()->fullscreenButton), onFace);
    EXPECT_EQ(face(settings()->vibrationButton), offFace);
}
