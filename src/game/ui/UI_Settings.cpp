/*
 * Turns button presses into changes of one settings record and repaints the window from it. The
 * volume and switch handlers edit the record through a reference and end in Changed, which saves
 * it, applies it and calls Show. The language takes its own path through LanguageService and
 * shares only Show. Show changes no setting, so it can be called whenever the display may be out
 * of date.
 */
#include "game/ui/UI_Settings.hpp"

#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Math.hpp"
#include "engine/scene/Fields.hpp"
#include "game/ui/LanguageService.hpp"

namespace {

void ShowVolume(float volume, const engine::Ref<engine::Image>& bar,
                const engine::Ref<engine::Text>& text) {
    if (engine::Image* image = bar.Get()) {
        image->fillAmount = volume;
    }
    if (engine::Text* label = text.Get()) {
        // Rounds to the nearest percent, since a plain cast would cut 69.99 down to 69.
        label->SetText(std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%");
    }
}

// A switch that is on is green and lit, one that is off a dull grey: the word alone would leave
// the player reading both to tell them apart.
struct SwitchLook {
    // Tint of the button's own image.
    engine::Color face;
    // Tint of the child object named "Shadow".
    engine::Color shadow;
    // Colour of the word on the switch.
    engine::Color label;
};
constexpr SwitchLook kSwitchOn{
    {0.31f, 0.60f, 0.23f, 1.0f}, {0.18f, 0.42f, 0.13f, 1.0f}, {1, 1, 1, 1}};
constexpr SwitchLook kSwitchOff{
    {0.36f, 0.35f, 0.34f, 1.0f}, {0.22f, 0.21f, 0.20f, 1.0f}, {0.80f, 0.79f, 0.77f, 1.0f}};

// Each part is looked up on its own, so a switch without a text, an image or a shadow still gets
// the parts it has.
void ShowSwitch(bool on, const engine::Ref<engine::Button>& button,
                const engine::Ref<engine::Text>& text) {
    const SwitchLook& look = on ? kSwitchOn : kSwitchOff;
    if (engine::Text* label = text.Get()) {
        // The Chinese words for on and off are the keys that Tr turns into the interface language.
        label->SetText(Tr(on ? "开" : "关"));
        label->color = look.label;
    }
    engine::Button* face = button.Get();
    if (!face) {
        return;
    }
    if (auto* image = face->gameObject()->GetComponent<engine::Image>()) {
        image->color = look.face;
    }
    if (engine::GameObject* shadow = face->gameObject()->Find("Shadow")) {
        if (auto* image = shadow->GetComponent<engine::Image>()) {
            image->color = look.shadow;
        }
    }
}

}  // namespace

void UI_Settings::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("closeButton", closeButton);
    v.Field("effectsDownButton", effectsDownButton);
    v.Field("effectsUpButton", effectsUpButton);
    v.Field("effectsBar", effectsBar);
    v.Field("effectsText", effectsText);
    v.Field("musicDownButton", musicDownButton);
    v.Field("musicUpButton", musicUpButton);
    v.Field("musicBar", musicBar);
    v.Field("musicText", musicText);
    v.Field("fullscreenButton", fullscreenButton);
    v.Field("fullscreenText", fullscreenText);
    v.Field("vibrationButton", vibrationButton);
    v.Field("vibrationText", vibrationText);
    v.Field("languageRow", languageRow);
    v.Field("languageButton", languageButton);
    v.Field("languageText", languageText);
}

void UI_Settings::Init() {
    UIBase::Init();
    settings = GameSettings::Load(engine::Engine::Current().prefs());
    // Applied here and not in OnOpen, so the stored values count even if the player never opens
    // the window.
    settings.Apply();
    HookClick(closeButton, [this] { CloseWindows<UI_Settings>(); });
    // The lambda hands over a reference to the field itself, which lets one StepVolume serve both
    // volumes; the sign of the step gives the direction.
    HookClick(effectsDownButton, [this] { StepVolume(settings.effectsVolume, -kVolumeStep); });
    HookClick(effectsUpButton, [this] { StepVolume(settings.effectsVolume, kVolumeStep); });
    HookClick(musicDownButton, [this] { StepVolume(settings.musicVolume, -kVolumeStep); });
    HookClick(musicUpButton, [this] { StepVolume(settings.musicVolume, kVolumeStep); });
    HookClick(fullscreenButton, [this] { Toggle(settings.fullscreen); });
    HookClick(vibrationButton, [this] { Toggle(settings.vibration); });
    HookClick(languageButton, [this] { NextLanguage(); });
    // The language is kept by the language service under its own key, not in "Settings"; the
    // row shows only when there is a choice to make.
    const LanguageService* languages = LanguageService::Ins();
    if (engine::GameObject* row = languageRow.Get()) {
        row->SetActive(languages && languages->Languages().size() > 1);
    }
    Show();
}

void UI_Settings::OnOpen() {
    UIBase::OnOpen();
    Show();
}

void UI_Settings::StepVolume(float& volume, float step) {
    // Whole tenths, so ten presses always reach the end whatever rounding came before.
    volume = engine::Clamp(std::round((volume + step) * 10.0f) / 10.0f, 0.0f, 1.0f);
    Changed();
}

void UI_Settings::Toggle(bool& flag) {
    flag = !flag;
    Changed();
}

void UI_Settings::NextLanguage() {
    LanguageService* service = LanguageService::Ins();
    // An empty list has to leave here, because the modulo below would divide by zero.
    if (!service || service->Languages().empty()) {
        return;
    }
    const auto& languages = service->Languages();
    size_t at = 0;
    while (at < languages.size() && languages[at].code != service->Current()) {
        ++at;
    }
    // The modulo wraps from the last language to the first: with three languages and the current
    // one at 2, (2 + 1) % 3 gives 0.
    service->SetLanguage(languages[(at + 1) % languages.size()].code);
    // Called directly because Changed would save and apply a settings record that this step has
    // not touched.
    Show();
}

// Every edit of the record must end here; a handler that skipped it would leave the store, the
// running game and the window showing different values.
void UI_Settings::Changed() {
    settings.Save(engine::Engine::Current().prefs());
    settings.Apply();
    Show();
}

void UI_Settings::Show() {
    ShowVolume(settings.effectsVolume, effectsBar, effectsText);
    ShowVolume(settings.musicVolume, musicBar, musicText);
    ShowSwitch(settings.fullscreen, fullscreenButton, fullscreenText);
    ShowSwitch(settings.vibration, vibrationButton, vibrationText);
    const LanguageService* service = LanguageService::Ins();
    engine::Text* label = languageText.Get();
    // Only the language label depends on these two, so it comes last and the early return costs
    // the other rows nothing.
    if (!service || !label) {
        return;
    }
    // Each language is named in itself, whatever the interface speaks.
    for (const LanguageService::Language& language : service->Languages()) {
        if (language.code == service->Current()) {
            label->SetText(language.name);
        }
    }
}
