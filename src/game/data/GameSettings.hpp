// The player's settings, one JSON record under the preference key "Settings": the two
// volumes (0..1), fullscreen and vibration. A missing record gives the defaults; so does an
// unreadable one (logged), and a member of the wrong type or out of range falls back on its
// default or the nearest allowed value, so a damaged record never stops the game.
#pragma once

#include <string>

#include "engine/storage/PreferenceStore.hpp"

struct GameSettings {
    static constexpr const char* kSettingsKey = "Settings";

    float effectsVolume = 1.0f;
    float musicVolume = 0.6f;
    bool fullscreen = false;
    bool vibration = true;

    static GameSettings Load(engine::PreferenceStore& prefs);
    void Save(engine::PreferenceStore& prefs) const;
    std::string ToJson() const;
    // Puts the volumes into the running engine's sound module and the fullscreen choice into
    // its window, where there are such.
    void Apply() const;

    bool operator==(const GameSettings&) const = default;
};
