/*
 * Loads sound files by name and plays them through SDL_mixer, or only checks them when no device
 * is open. Create opens the device before loading, because the loader chooses between keeping a
 * sound and merely testing its file by whether the device is open. Play requests are written to a
 * bounded history before the name is looked up, so silent runs leave the same trail. The static
 * shorthands at the end forward to the current engine's module.
 */
#include "engine/audio/AudioModule.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// In sample frames: 1024 / 44100 is about 23 ms of sound per buffer.
constexpr int kChunkSize = 1024;
// Enough voices for footsteps, a blast and a chain of breaks at once.
constexpr int kVoices = 24;
constexpr int kMusicFadeMs = 600;

// Maps 0..1 to the mixer's integer scale, where MIX_MAX_VOLUME is 128, so 0.5 gives 64.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(Clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool IsReadableWav(const std::string& path) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        return false;
    }
    SDL_FreeWAV(buffer);
    return true;
}

// Only the mixer decodes Ogg, and only with the device open: without it the stream's mark is
// what can be checked. Every Ogg page, the first included, starts with "OggS".
bool IsOggStream(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    char mark[4] = {};
    // The read asks for one object of four bytes, so the result is 1 only when all four were
    // there; a shorter file fails.
    const bool read = SDL_RWread(file, mark, sizeof mark, 1) == 1;
    SDL_RWclose(file);
    if (!read || std::string(mark, sizeof mark) != "OggS") {
        // Sets the SDL error because LoadFolder prints SDL_GetError() for whichever check failed.
        SDL_SetError("not an Ogg stream");
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioModule> AudioModule::Create(Engine& engine, bool playback) {
    std::unique_ptr<AudioModule> module(new AudioModule(engine));
    if (playback) {
        module->OpenDevice();
    }
    std::filesystem::path root = engine.options().assetsDir / "sounds";
    // LoadFolder does not descend into subfolders, so the music folder needs its own call and its
    // files do not end up among the effects.
    module->LoadFolder(root, false);
    module->LoadFolder(root / "music", true);
    return module;
}

AudioModule::AudioModule(Engine& engine) : engine_(engine) {}

AudioModule::~AudioModule() {
    // Without a device there is nothing to release: the maps hold only null pointers, and
    // OpenDevice has already undone its own partial start.
    if (!deviceOpen_) {
        return;
    }
    // Playback is halted before the chunks and music are freed, and the mixer is closed only after
    // that, so nothing plays from freed memory.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : sounds_) {
        Mix_FreeChunk(chunk);
    }
    for (auto& [name, piece] : music_) {
        Mix_FreeMusic(piece);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioModule::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("no sound: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkSize) != 0) {
        Log::Error(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kVoices);
    // Set last, so a failure at either step above leaves the module silent, and the destructor
    // does not shut down audio a second time.
    deviceOpen_ = true;
}

void AudioModule::LoadFolder(const std::filesystem::path& folder, bool music) {
    std::error_code ec;
    // A missing folder is not an error; the game simply has no sounds of that kind.
    if (!std::filesystem::is_directory(folder, ec)) {
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".wav" || extension == ".ogg")) {
            files.push_back(entry.path());
        }
    }
    // Sorted so that files load, and errors appear, in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::string name = file.stem().string();
        std::string path = file.string();
        // Each branch uses continue once the file is accepted, so reaching the log line at the end
        // of the loop always means that this file failed.
        if (deviceOpen_ && music) {
            if (Mix_Music* piece = Mix_LoadMUS(path.c_str())) {
                music_[name] = piece;
                continue;
            }
        } else if (deviceOpen_) {
            // The file is ours to close: the mixer leaks it when it cannot read the sound.
            if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
                Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
                SDL_RWclose(file);
                if (chunk) {
                    sounds_[name] = chunk;
                    continue;
                }
            }
        } else if (file.extension() == ".ogg" ? IsOggStream(path) : IsReadableWav(path)) {
            // Checked the way the device would read it, then let go.
            if (music) {
                music_[name] = nullptr;
            } else {
                sounds_[name] = nullptr;
            }
            continue;
        }
        Log::Error("cannot read the sound " + path + ": " + SDL_GetError());
    }
}

void AudioModule::PlaySound(const std::string& name, float volume, float pan) {
    pan = Clamp(pan, -1.0f, 1.0f);
    volume = Clamp(volume, 0.0f, 1.0f);
    // Comes after clamping but before every early return, so unknown names and sounds at zero
    // volume are recorded too.
    Record(name, volume, pan);
    auto found = sounds_.find(name);
    if (found == sounds_.end()) {
        if (std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) ==
            reportedUnknown_.end()) {
            reportedUnknown_.push_back(name);
            Log::Error("no sound named " + name);
        }
        return;
    }
    if (!deviceOpen_ || !found->second || volume * effectsVolume_ <= 0.0f) {
        return;
    }
    // -1 takes any free channel and 0 means no repeats.
    int channel = Mix_PlayChannel(-1, found->second, 0);
    if (channel < 0) {
        return;  // every voice busy: this one is dropped, the ones playing carry on
    }
    // Channels are reused, so volume and panning are set for each sound, which is possible only
    // once the mixer has picked the channel.
    Mix_Volume(channel, MixVolume(volume * effectsVolume_));
    // Equal-power panning keeps a sound as loud in the middle as at either side.
    float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    // Pan -1 gives angle 0 and sides 255 and 0; pan 0 gives a quarter of pi and about 180 on both;
    // pan 1 gives 0 and 255. The squares of the two sides add up to the same total throughout.
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(std::cos(angle) * 255.0f)),
                   static_cast<Uint8>(std::lround(std::sin(angle) * 255.0f)));
}

void AudioModule::Record(const std::string& name, float volume, float pan) {
    if (requests_.size() >= kMaxRecorded) {
        // Dropping half at once keeps the costly shift rare: at 4096 entries the oldest 2048 go,
        // and the next trim is 2048 requests away.
        requests_.erase(requests_.begin(), requests_.begin() + kMaxRecorded / 2);
    }
    requests_.push_back({name, engine_.frameCount(), volume, pan});
}

void AudioModule::PlayMusic(const std::string& name) {
    if (name == currentMusic_) {
        return;
    }
    // Stored before the lookup, so repeating an unknown name returns early and is neither logged
    // nor recorded again until the name changes or StopMusic clears it.
    currentMusic_ = name;
    Record(name, 1.0f, 0.0f);
    auto found = music_.find(name);
    if (found == music_.end()) {
        Log::Error("no music named " + name);
        return;
    }
    if (deviceOpen_ && found->second) {
        Mix_VolumeMusic(MixVolume(musicVolume_));
        // -1 loops the piece without end.
        Mix_FadeInMusic(found->second, -1, kMusicFadeMs);
    }
}

void AudioModule::StopMusic() {
    // Clearing the name lets the same piece be requested again; otherwise PlayMusic would take it
    // for already playing.
    currentMusic_.clear();
    if (deviceOpen_) {
        Mix_FadeOutMusic(kMusicFadeMs);
    }
}

void AudioModule::SetEffectsVolume(float volume) {
    // Read when a sound starts, so effects already playing keep their volume.
    effectsVolume_ = Clamp(volume, 0.0f, 1.0f);
}

void AudioModule::SetMusicVolume(float volume) {
    musicVolume_ = Clamp(volume, 0.0f, 1.0f);
    if (deviceOpen_) {
        Mix_VolumeMusic(MixVolume(musicVolume_));
    }
}

AudioModule* Audio::module() {
    // Looked up on every call rather than cached, so no pointer outlives the engine that owns the
    // module.
    return Engine::HasCurrent() ? Engine::Current().GetModule<AudioModule>() : nullptr;
}

void Audio::PlaySound(const std::string& name, float volume, float pan) {
    if (AudioModule* audio = module()) {
        audio->PlaySound(name, volume, pan);
    }
}

void Audio::PlayMusic(const std::string& name) {
    if (AudioModule* audio = module()) {
        audio->PlayMusic(name);
    }
}

}  // namespace engine
