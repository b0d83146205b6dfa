// The settings window, opened from the main menu and from the pause panel: effects and music
// volume in steps of a tenth, fullscreen and vibration switches, and a language row that shows
// only when the game offers more than one language. Every change is saved at once under
// "Settings" and takes effect at once; the window reads the record when it is initialised and
// applies it, so the game starts with the player's volumes.
#pragma once

#include "engine/scene/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/data/GameSettings.hpp"
#include "game/ui/UIPanel.hpp"

class UI_Settings : public UIPanel {
  public:
    static constexpr float kVolumeStep = 0.1f;

    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> effectsDownButton;
    engine::Ref<engine::Button> effectsUpButton;
    engine::Ref<engine::Image> effectsBar;
    engine::Ref<engine::Text> effectsText;
    engine::Ref<engine::Button> musicDownButton;
    engine::Ref<engine::Button> musicUpButton;
    engine::Ref<engine::Image> musicBar;
    engine::Ref<engine::Text> musicText;
    engine::Ref<engine::Button> fullscreenButton;
    engine::Ref<engine::Text> fullscreenText;
    engine::Ref<engine::Button> vibrationButton;
    engine::Ref<engine::Text> vibrationText;
    engine::Ref<engine::GameObject> languageRow;
    engine::Ref<engine::Button> languageButton;
    engine::Ref<engine::Text> languageText;
    GameSettings settings;

    void Init() override;
    void OnOpen() override;

    void Fields(engine::FieldVisitor& v) override;

  private:
    void StepVolume(float& volume, float step);
    void Toggle(bool& flag);
    // Switches to the language after the current one, in the order of the tables.
    void NextLanguage();
    // Saves and applies the settings and shows them.
    void Changed();
    void Show();
};
