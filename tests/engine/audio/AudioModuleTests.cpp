// The sound module over real WAV and Ogg files: what it reads, what it records, how it reports
// broken files and unknown names, and real playback through SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "engine/audio/AudioModule.hpp"
#include "support/EngineFixture.hpp"

namespace {

// A short 16-bit mono WAV of silence.
void WriteWav(const std::filesystem::path& file, int samples) {
    // Both helpers copy the integer's bytes as they lie in memory. WAV fields are little-endian,
    // so the header comes out right only on a little-endian machine.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream o(file, std::ios::binary);
    // One channel of 16 bits takes two bytes a sample.
    uint32_t bytes = static_cast<uint32_t>(samples) * 2;
    o.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header, then the samples. 200 samples give 400 bytes of data and a
    // size of 436.
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: plain PCM, one channel, 22,050 samples a second, 44,100
    // bytes a second (22,050 times 2), 2 bytes a sample frame and 16 bits a sample. These fields
    // depend on each other and must change together.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, 22050);
    u32(o, 44100);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    std::string zeros(bytes, '\0');
    o.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class AudioModuleTest : public EngineFixture {
  protected:
    // An engine whose assets folder holds only the given sounds.
    void UseOwnSounds() {
        // Call this before creating the module, since it replaces the engine that the module is
        // given. It keeps the fixture's data folder and changes only the assets.
        assets = MakeTempDir("sounds");
        std::filesystem::create_directories(assets / "sounds" / "music");
        WriteWav(assets / "sounds" / "good.wav", 200);
        WriteWav(assets / "sounds" / "music" / "tune.wav", 2000);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a module looks at it.
        std::ofstream(assets / "sounds" / "broken.wav") << "not a sound";
        eng.reset();
        engine::EngineOptions options;
        options.assetsDir = assets;
        options.dataDir = dataDir;
        eng = std::make_unique<engine::Engine>(options);
    }
    // The engine goes before the folder it was pointed at. The error code keeps a failed removal
    // from throwing out of the teardown.
    void TearDown() override {
        EngineFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(assets, ec);
    }
    std::filesystem::path assets;
};

TEST_F(AudioModuleTest, ReadsTheGamesSoundsAndRecordsEveryRequestInOrder) {
    // False asks for no playback: the module still reads the files and records requests, but
    // playing() stays false.
    auto audio = engine::AudioModule::Create(*eng, false);
    for (const char* name :
         {"step",       "jump",         "land",        "break_dirt", "break_stone",
          "break_wood", "break_leaves", "break_glass", "place",      "pickup",
          "gold",       "eat",          "hurt",        "hit",        "death",
          "fuse",       "blast",        "click",       "tick",       "reward"}) {
        EXPECT_TRUE(audio->HasSound(name)) << name;
    }
    for (const char* name : {"music_menu", "music_play", "music_night"}) {
        EXPECT_TRUE(audio->HasMusic(name)) << name;
    }
    EXPECT_FALSE(audio->playing());

    audio->PlaySound("blast", 0.5f, 3.0f);
    audio->PlaySound("click");
    audio->PlayMusic("music_menu");
    audio->PlayMusic("music_menu");
    // Four calls leave three records, because asking for the music already playing adds nothing.
    ASSERT_EQ(audio->requests().size(), 3u) << "the music already playing is not asked again";
    EXPECT_EQ(audio->requests()[0].name, "blast");
    EXPECT_EQ(audio->requests()[0].volume, 0.5f);
    EXPECT_EQ(audio->requests()[0].pan, 1.0f) << "pan is clamped to the right edge";
    EXPECT_EQ(audio->requests()[2].name, "music_menu");
    EXPECT_EQ(audio->currentMusic(), "music_menu");
}

TEST_F(AudioModuleTest, ABrokenFileIsReportedAndAnUnknownNameIsLoggedOnceButRecorded) {
    UseOwnSounds();
    engine::LogCapture log;
    auto audio = engine::AudioModule::Create(*eng, false);
    EXPECT_TRUE(audio->HasSound("good"));
    EXPECT_TRUE(audio->HasMusic("tune"));
    EXPECT_FALSE(audio->HasSound("broken"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot read the sound"));

    audio->PlaySound("missing");
    audio->PlaySound("missing");
    EXPECT_EQ(log.Count("no sound named missing"), 1u);
    // The message is held back the second time, the record is not.
    EXPECT_EQ(audio->requests().size(), 2u);
}

TEST_F(AudioModuleTest, PlaysThroughARealDeviceAndLetsGoOfItCleanly) {
    UseOwnSounds();
    auto audio = engine::AudioModule::Create(*eng, true);
    ASSERT_TRUE(audio->playing()) << "SDL's dummy driver opens like a real device";
    EXPECT_TRUE(audio->HasSound("good"));
    audio->SetEffectsVolume(0.5f);
    // Volumes above 1 are cut to 1, so 2.0 reads back as 1.0.
    audio->SetMusicVolume(2.0f);
    EXPECT_EQ(audio->musicVolume(), 1.0f);
    for (int i = 0; i < 40; ++i) {
        audio->PlaySound("good", 1.0f, -1.0f);  // more than there are voices
    }
    audio->PlayMusic("tune");
    audio->StopMusic();
    EXPECT_EQ(audio->currentMusic(), "");
    // The 40 sounds and the one PlayMusic make 41. Requests beyond the free voices are recorded
    // too, and StopMusic leaves no record.
    EXPECT_EQ(audio->requests().size(), 41u);
}

// The browser's download carries its sounds and music as Ogg Vorbis (a real encoder's file
// here); the module reads them as it reads WAV, with the device and without it.
TEST_F(AudioModuleTest, OggSoundsAndMusicAreReadAsWavAreAndABrokenOneIsReported) {
    UseOwnSounds();
    const std::filesystem::path tone = std::filesystem::path(BLOCKFIELD_SOURCE_ASSETS) / ".." /
                                       "tests" / "engine" / "audio" / "fixtures" / "tone.ogg";
    // The same recording is copied under two names. Its folder decides what it becomes: chime in
    // sounds is an effect, theme in sounds/music is music.
    std::filesystem::copy_file(tone, assets / "sounds" / "chime.ogg");
    std::filesystem::copy_file(tone, assets / "sounds" / "music" / "theme.ogg");
    std::ofstream(assets / "sounds" / "cracked.ogg") << "not a sound";
    for (bool playback : {false, true}) {
        // A new capture for each round, so the error about cracked.ogg must be logged again with
        // the device and cannot be left over from the round without it.
        engine::LogCapture log;
        auto audio = engine::AudioModule::Create(*eng, playback);
        ASSERT_EQ(audio->playing(), playback);
        EXPECT_TRUE(audio->HasSound("chime")) << playback;
        EXPECT_TRUE(audio->HasMusic("theme")) << playback;
        EXPECT_TRUE(audio->HasSound("good")) << "WAV beside it, " << playback;
        EXPECT_FALSE(audio->HasSound("cracked")) << playback;
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Error,
                         "cannot read the sound " + (assets / "sounds" / "cracked.ogg").string()))
            << playback;
        audio->PlaySound("chime");
        audio->PlayMusic("theme");
        EXPECT_EQ(audio->currentMusic(), "theme");
    }
}

TEST_F(AudioModuleTest, TheRecordKeepsTheNewestRequestsWhenItFills) {
    auto audio = engine::AudioModule::Create(*eng, false);
    // The "<=" makes one request more than the record may hold, and only that one is named "last".
    for (size_t i = 0; i <= engine::AudioModule::kMaxRecorded; ++i) {
        audio->PlaySound(i == engine::AudioModule::kMaxRecorded ? "last" : "step");
    }
    // Checks an upper bound and not an exact size, which leaves open how many old requests are
    // dropped at once.
    EXPECT_LE(audio->requests().size(), engine::AudioModule::kMaxRecorded);
    EXPECT_EQ(audio->requests().back().name, "last");
}

}  // namespace
