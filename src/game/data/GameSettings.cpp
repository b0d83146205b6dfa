/*
 * Reads the settings record, writes it back and hands its values to the running engine. Load
 * starts from the defaults declared in the struct and replaces a member only when the record holds
 * a usable value for it. Save stores what ToJson builds, so the member names in ToJson and Load
 * must stay the same. Apply is a separate step: loading or saving alone changes nothing in the
 * engine.
 */
#include "game/data/GameSettings.hpp"

#include "engine/Engine.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/render/Renderer.hpp"

namespace {

// A number is clamped, so 1.7 gives 1 and -0.2 gives 0; a missing or non-numeric member gives the
// fallback.
float ReadVolume(const engine::Json& doc, const char* key, float fallback) {
    auto found = doc.find(key);
    if (found == doc.end() || !found->is_number()) {
        return fallback;
    }
    return engine::Clamp(found->get<float>(), 0.0f, 1.0f);
}

bool ReadFlag(const engine::Json& doc, const char* key, bool fallback) {
    auto found = doc.find(key);
    return found != doc.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

}  // namespace

GameSettings GameSettings::Load(engine::PreferenceStore& prefs) {
    GameSettings settings;
    if (!prefs.HasKey(kSettingsKey)) {
        return settings;
    }
    // The last argument turns off parse exceptions: malformed text yields a value that is not an
    // object, which the next check catches.
    engine::Json doc = engine::Json::parse(prefs.GetString(kSettingsKey), nullptr, false);
    if (!doc.is_object()) {
        engine::Log::Error("Settings record unreadable, using the defaults");
        return settings;
    }
    settings.effectsVolume = ReadVolume(doc, "effectsVolume", settings.effectsVolume);
    settings.musicVolume = ReadVolume(doc, "musicVolume", settings.musicVolume);
    settings.fullscreen = ReadFlag(doc, "fullscreen", settings.fullscreen);
    settings.vibration = ReadFlag(doc, "vibration", settings.vibration);
    return settings;
}

std::string GameSettings::ToJson() const {
    engine::Json doc;
    doc["effectsVolume"] = engine::FloatToJsonNumber(effectsVolume);
    doc["musicVolume"] = engine::FloatToJsonNumber(musicVolume);
    doc["fullscreen"] = fullscreen;
    doc["vibration"] = vibration;
    return doc.dump();
}

void GameSettings::Save(engine::PreferenceStore& prefs) const {
    prefs.SetString(kSettingsKey, ToJson());
}

void GameSettings::Apply() const {
    // Current() is only asked for once an engine is known to exist.
    if (!engine::Engine::HasCurrent()) {
        return;
    }
    if (engine::AudioModule* audio = engine::Audio::module()) {
        audio->SetEffectsVolume(effectsVolume);
        audio->SetMusicVolume(musicVolume);
    }
    if (auto* renderer = engine::Engine::Current().GetModule<engine::Renderer>()) {
        renderer->SetFullscreen(fullscreen);
    }
}
