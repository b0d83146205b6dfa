/*
 * Plays cues in two ways: by name straight through the engine, or placed in the world, where
 * volume and pan are worked out from the offset between the sound and the main camera. Break
 * sounds come from a JSON table that is turned inside out on loading, from lists of item ids per
 * sound to one sound per id, and kept in a function-local static for later lookups.
 */
#include "game/core/GameSound.hpp"

#include <map>

#include "engine/Engine.hpp"
#include "engine/assets/TemplateLibrary.hpp"
#include "engine/audio/AudioModule.hpp"
#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"
#include "game/core/GameLanuncher.hpp"

namespace {

struct BreakSounds {
    std::filesystem::path readFrom;
    std::string fallback = "break_dirt";
    std::map<int, std::string> byItem;
};

// Read once per assets folder: a test run on a copy of the assets reads that copy.
const BreakSounds& LoadBreakSounds() {
    static BreakSounds table;
    std::filesystem::path assets = engine::Engine::Current().options().assetsDir;
    if (table.readFrom == assets) {
        return table;
    }
    // Starting from a fresh table drops the entries of the previous folder. The folder is noted
    // before the file is read, so a missing or malformed file is logged once and then answered
    // with the default sound, not read again on each call.
    table = BreakSounds{};
    table.readFrom = assets;
    std::string text;
    std::filesystem::path file = assets / "sounds" / "BlockSounds.json";
    engine::Json doc = engine::ReadTextFile(file, text) ? engine::Json::parse(text, nullptr, false)
                                                        : engine::Json();
    if (!doc.is_object()) {
        engine::Log::Error("cannot read the block sounds " + file.string());
        return table;
    }
    table.fallback = doc.value("default", table.fallback);
    if (doc.contains("materials") && doc["materials"].is_object()) {
        for (const auto& [sound, ids] : doc["materials"].items()) {
            for (const auto& id : ids) {
                if (id.is_number_integer()) {
                    // An id listed under two sounds keeps the one visited last.
                    table.byItem[id.get<int>()] = sound;
                }
            }
        }
    }
    return table;
}

}  // namespace

void GameSound::Play(const std::string& name) {
    engine::Audio::PlaySound(name);
}

void GameSound::PlayAt(const std::string& name, engine::Vector3 worldPos) {
    engine::AudioModule* audio = engine::Audio::module();
    if (!audio) {
        return;
    }
    // Without a launcher or camera the ear sits at the sound itself, which gives distance 0: full
    // volume, centred.
    engine::Vector3 ear = worldPos;
    if (GameLanuncher* launcher = GameLanuncher::Ins(); launcher && launcher->mainCamera) {
        ear = launcher->mainCamera->gameObject()->position();
    }
    engine::Vector2 away{worldPos.x - ear.x, worldPos.y - ear.y};
    float volume = 1.0f - away.Length() / kHearingRange;
    if (volume <= 0.0f) {
        return;
    }
    // Squaring makes the fade steeper: 12 units straight to the right gives 1 - 12/24 = 0.5,
    // played at 0.25 and panned fully right (12/12 = 1).
    audio->PlaySound(name, volume * volume, engine::Clamp(away.x / kPanRange, -1.0f, 1.0f));
}

std::string GameSound::BreakSoundOf(int itemID) {
    const BreakSounds& table = LoadBreakSounds();
    auto found = table.byItem.find(itemID);
    return found != table.byItem.end() ? found->second : table.fallback;
}
