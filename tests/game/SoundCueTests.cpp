// Every event of play that should sound asks for its sound: the real game headless with the
// sound module recording, the player driven as the HUD and a finger drive it, the windows by
// taps on their controls. The record names the sounds in the order the game asked for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.hpp"
#include "game/core/GameSound.hpp"
#include "game/creatures/PlayerFixture.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/Block_TNT.hpp"

namespace {

using Names = std::vector<std::string>;

// Call this before the scene loads, so that requests made while loading, such as the menu music,
// are recorded as well. The fixtures keep the returned pointer to read the record.
engine::AudioModule* AddRecorder(engine::Engine& eng) {
    return eng.AddModule(engine::AudioModule::Create(eng, false));
}

// A mark is the length of the record at some moment, so the names from that index on are those
// asked for later. Repeats are kept, which lets callers count steps and ticks.
Names NamesSince(const engine::AudioModule& audio, size_t mark) {
    Names out;
    for (size_t i = mark; i < audio.requests().size(); ++i) {
        out.push_back(audio.requests()[i].name);
    }
    return out;
}

bool Has(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class PlaySoundTest : public PlayerFixture {
  protected:
    void BeforeSceneLoads() override {
        PlayerFixture::BeforeSceneLoads();
        audio = AddRecorder(*eng);
    }
    // What was asked for while `action` ran and `seconds` of play after it.
    template <class F>
    Names During(F action, double seconds = 0.1) {
        // The mark is taken before the action, so a sound requested at once inside it is counted
        // too.
        size_t mark = audio->requests().size();
        action();
        RunSeconds(seconds);
        return NamesSince(*audio, mark);
    }
    engine::AudioModule* audio = nullptr;
};

TEST_F(PlaySoundTest, ABrokenBlockSoundsByItsMaterial) {
    PlayOnFloor();
    // Each sound is checked twice: by really breaking the block and by asking GameSound directly.
    // Item 25, the TNT block, breaks with the dirt sound.
    const struct {
        int item;
        const char* sound;
    } cases[] = {{1, "break_dirt"},    {4, "break_stone"},   {14, "break_wood"},
                 {13, "break_leaves"}, {308, "break_glass"}, {25, "break_dirt"}};
    for (const auto& c : cases) {
        // The same cell serves every case, since each block is broken before the next one is
        // placed.
        Place(c.item, 1.0f, 1.0f);
        Names heard = During([&] { TapWorld({1.0f, 1.0f}); });
        EXPECT_TRUE(Has(heard, c.sound)) << c.item;
        EXPECT_EQ(GameSound::BreakSoundOf(c.item), c.sound);
    }
    // Bottom rock does not break, so it does not sound.
    EXPECT_FALSE(Has(During([&] { TapWorld({0.0f, 0.0f}); }), "break_stone"));
}

TEST_F(PlaySoundTest, PlacingPickingUpAndEatingSound) {
    PlayOnFloor();
    Hold(1, 3);
    EXPECT_TRUE(Has(During([&] { TapWorld({1.0f, 1.0f}); }), "place"));

    // The item is dropped right on the player and given half a second to be collected. Item 4
    // gives the ordinary pickup sound, while 401, the gold, has its own.
    EXPECT_TRUE(Has(During([&] { Drop(4, player->gameObject()->position()); }, 0.5), "pickup"));
    EXPECT_TRUE(Has(During([&] { Drop(401, player->gameObject()->position()); }, 0.5), "gold"));

    Hold(300, 1);
    player->currentHP = 10.0f;
    EXPECT_TRUE(Has(During([&] { Raise(eGlobalEvent::PlayerEdibleItem); }), "eat"));
}

TEST_F(PlaySoundTest, TheBodySoundsItsJumpsFootstepsAndLandings) {
    PlayOnFloor();
    EXPECT_TRUE(Has(During([&] { Raise(eGlobalEvent::PlayerJump); }, 0.1), "jump"));
    // The jump has to be over before the walk is recorded, or its landing would run into the next
    // check.
    RunSeconds(1.5);

    Names walking = During([&] { Move({1.0f, 0.0f}); }, 1.0);
    EXPECT_GE(std::count(walking.begin(), walking.end(), "step"), 2) << "a step every stride";
    Raise(eGlobalEvent::PlayerStop);
    // The pause lets the last stride run out before the second of silence is measured.
    RunSeconds(0.5);
    EXPECT_FALSE(Has(During([] {}, 1.0), "step")) << "standing still makes no steps";

    // The player is put at height 6 and falls without having jumped, so a landing must sound and a
    // jump must not.
    Names fall = During([&] { player->ReSetPoition({0.0f, 6.0f, 0.0f}); }, 2.0);
    EXPECT_TRUE(Has(fall, "land"));
    EXPECT_FALSE(Has(fall, "jump"));
}

TEST_F(PlaySoundTest, HurtsHitsDeathsFusesAndBlastsSound) {
    PlayOnFloor();
    // Spikes under a player who drops onto them.
    Place(8, 2.0f, 1.0f);
    EXPECT_TRUE(Has(During([&] { player->ReSetPoition({2.0f, 3.0f, 0.0f}); }, 1.5), "hurt"));
    // The player leaves the spikes with full health, so that damage from this part does not carry
    // over into the fight.
    player->ReSetPoition({0.0f, 0.5f, 0.0f});
    player->currentHP = player->maxHP;
    RunSeconds(0.5);

    // A real creature in reach: a blow hits it, enough blows kill it.
    const engine::Json* doc = eng->templates().Document("templates/creatures/Woolly.json");
    ASSERT_NE(doc, nullptr);
    engine::GameObject* woolly = scene().InstantiateDocument(*doc, world);
    woolly->SetPosition({1.0f, 0.5f, 0.0f});
    woolly->GetComponent<OrganismBase>()->Init();
    Hold(104);
    Raise(eGlobalEvent::CheckPlayerWeapon);
    // The blows are pooled because the test does not fix which of the three kills.
    Names blows;
    for (int i = 0; i < 3; ++i) {
        Names one = During([&] { Raise(eGlobalEvent::PlayerAttack); }, 1.1);
        blows.insert(blows.end(), one.begin(), one.end());
    }
    EXPECT_TRUE(Has(blows, "hit") || Has(blows, "death"));
    EXPECT_TRUE(Has(blows, "death"));

    // The player lights the TNT it stands in: the fuse hisses, then the blast.
    Place<Block_TNT>(25, 0.0f, 1.0f);
    RunSeconds(0.2);
    Names tnt = During([&] { Raise(eGlobalEvent::PlayerIgniteTNT); }, 1.5);
    // Both sounds must be present before their places are compared: a missing one would give
    // end(), and the order would mean nothing.
    ASSERT_TRUE(Has(tnt, "fuse"));
    ASSERT_TRUE(Has(tnt, "blast"));
    EXPECT_LT(std::find(tnt.begin(), tnt.end(), "fuse"),
              std::find(tnt.begin(), tnt.end(), "blast"));
}

TEST_F(PlaySoundTest, FarSoundsAreQuieterAndComeFromTheirSide) {
    PlayOnFloor();
    size_t mark = audio->requests().size();
    Place(1, 1.0f, 1.0f);
    TapWorld({1.0f, 1.0f});
    // The blast is ten units to the left, the broken block one unit to the right.
    Place<Block_TNT>(25, -10.0f, 1.0f)->Ignite();
    RunSeconds(1.2);
    // The volumes start at -1, so a sound that was never requested fails the comparisons below
    // instead of passing as silence.
    float nearVolume = -1.0f, farVolume = -1.0f, farPan = 0.0f;
    for (size_t i = mark; i < audio->requests().size(); ++i) {
        const engine::SoundRequest& r = audio->requests()[i];
        if (r.name == "break_dirt") {
            nearVolume = r.volume;
        } else if (r.name == "blast") {
            farVolume = r.volume;
            farPan = r.pan;
        }
    }
    ASSERT_GT(farVolume, 0.0f);
    EXPECT_GT(nearVolume, farVolume);
    EXPECT_LT(farPan, -0.5f) << "a blast to the left is heard on the left";
}

TEST_F(PlaySoundTest, TheMusicFollowsTheGameAndTheClock) {
    // Nothing has been played yet, so this is the music requested as the game came up.
    EXPECT_EQ(audio->currentMusic(), "music_menu");
    PlayOnFloor(true);
    EXPECT_EQ(audio->currentMusic(), "music_play") << "a new world starts at noon";
    // Waiting for the evening: 18:00 is six hours of 15 seconds after noon.
    RunSeconds(6 * 15 + 1);
    // The wait is 6 * 15 + 1 = 91 seconds, the last one carrying the clock past 18:00. The game
    // must still be running then, or the music would say nothing about the night.
    ASSERT_TRUE(game->IsProcessing());
    EXPECT_EQ(audio->currentMusic(), "music_night");

    game->GameNotStarted();
    Frames(2);
    EXPECT_EQ(audio->currentMusic(), "music_menu");
    // The argument false starts a level, while true above started a world with a clock.
    Play(false);
    Frames(2);
    EXPECT_EQ(audio->currentMusic(), "music_play") << "levels have no night";
}

class WindowSoundTest : public MenuFixture {
  protected:
    void BeforeSceneLoads() override { audio = AddRecorder(*eng); }
    engine::AudioModule* audio = nullptr;
};

TEST_F(WindowSoundTest, ButtonsClickAndTheWheelTicksAsItTurnsThenRewards) {
    StartGame();
    size_t mark = audio->requests().size();
    Tap("UI_Menu/Bottom/TurntableButton");
    EXPECT_TRUE(Has(NamesSince(*audio, mark), "click"));

    // A new mark leaves out the click that opened the window.
    mark = audio->requests().size();
    Tap("UI_Turntable/Panel/StartButton");
    // Six seconds cover the whole spin and the reward after it.
    RunSeconds(6.0);
    Names spin = NamesSince(*audio, mark);
    EXPECT_GE(std::count(spin.begin(), spin.end(), "tick"), 8) << "one per slot passed";
    // This also guarantees that the list is not empty, which back() below relies on.
    ASSERT_TRUE(Has(spin, "reward"));
    EXPECT_EQ(spin.back(), "reward") << "the ticks stop when the wheel does";
}

}  // namespace
