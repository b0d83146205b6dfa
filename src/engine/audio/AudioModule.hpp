// The sound module: short effects and looping music from the WAV or Ogg Vorbis files (the
// browser's download carries Ogg) under <assets>/sounds (effects) and <assets>/sounds/music
// (music), each named after its file ("blast", "music_night"). Every file is read at start so
// a broken one is reported at once, in windowed and headless runs alike; only a module made
// with playback opens the audio device and plays.
//
// Every request is recorded, played or not: a test or a script can ask which sounds a run asked
// for, in order, and with what volume and pan. A device that cannot be opened leaves the module
// silent but recording, so a machine without audio still plays the game.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct SoundRequest {
    std::string name;
    long frame = 0;
    // 0..1 before the effects volume is applied; -1 (left) .. 1 (right).
    float volume = 1.0f;
    float pan = 0.0f;
};

class AudioModule final : public EngineModule {
  public:
    // Requests kept for inspection; older ones are let go in halves beyond this.
    static constexpr size_t kMaxRecorded = 4096;

    // Reads the sounds under the engine's assets folder; `playback` opens the audio device.
    static std::unique_ptr<AudioModule> Create(Engine& engine, bool playback);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    // Plays an effect once. An unknown name is logged once and recorded like the others.
    void PlaySound(const std::string& name, float volume = 1.0f, float pan = 0.0f);
    // Loops a music piece, fading from the one playing; the piece already playing goes on.
    void PlayMusic(const std::string& name);
    void StopMusic();

    // Both 0..1; they apply to what plays from now on and to the music playing.
    void SetEffectsVolume(float volume);
    void SetMusicVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }
    float musicVolume() const { return musicVolume_; }

    bool playing() const { return deviceOpen_; }
    bool HasSound(const std::string& name) const { return sounds_.count(name) > 0; }
    bool HasMusic(const std::string& name) const { return music_.count(name) > 0; }
    const std::vector<SoundRequest>& requests() const { return requests_; }
    const std::string& currentMusic() const { return currentMusic_; }
    void ClearRequests() { requests_.clear(); }

  private:
    explicit AudioModule(Engine& engine);
    void OpenDevice();
    void LoadFolder(const std::filesystem::path& folder, bool music);
    void Record(const std::string& name, float volume, float pan);

    Engine& engine_;
    bool deviceOpen_ = false;
    // Null values in a silent module: the file was read and checked, nothing is kept.
    std::map<std::string, Mix_Chunk*> sounds_;
    std::map<std::string, Mix_Music*> music_;
    std::vector<std::string> reportedUnknown_;
    std::vector<SoundRequest> requests_;
    std::string currentMusic_;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
};

// Shorthands on the running engine's sound module; without one they do nothing.
class Audio {
  public:
    static AudioModule* module();
    static void PlaySound(const std::string& name, float volume = 1.0f, float pan = 0.0f);
    static void PlayMusic(const std::string& name);
};

}  // namespace engine
