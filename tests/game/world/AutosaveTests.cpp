// A sandbox game saves itself, world and record together, every few minutes of play; a
// paused game does not count as play.
#include "engine/core/Json.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/ui/MenuFixture.hpp"
#include "game/world/MapService.hpp"

namespace {

class AutosaveTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        frameSeconds = 0.25;
        StartGame();
    }
    // Plays on for `seconds` of game time; the player is healed now and then so that the night's
    // monsters do not end the game before the clock is seen to matter.
    void PlayAlive(double seconds) {
        for (double played = 0; played < seconds; played += 2.0) {
            RunSeconds(2.0);
            if (Player* player = Manager<PlayerManager>()->GetPlayer()) {
                player->currentHP = player->maxHP;
            }
        }
    }
};

}  // namespace

TEST_F(AutosaveTest, ASandboxGameIsSavedEveryFewMinutesOfPlayButNotWhilePaused) {
    Tap("UI_Menu/Center/SandBoxButton");
    ASSERT_TRUE(Service<GameService>()->IsProcessing());
    ASSERT_EQ(PlayScript(*eng, host, "tap-world 0 3\nwait 1\n"), "");
    engine::LogCapture log;
    PlayAlive(MapService::kAutosaveSeconds - 10);
    EXPECT_EQ(log.Count("Sandbox game saved automatically"), 0u);
    PlayAlive(20);
    ASSERT_EQ(log.Count("Sandbox game saved automatically"), 1u);
    EXPECT_TRUE(log.Contains("Sandbox world and user data saved together"));
    ASSERT_TRUE(Service<GameService>()->IsProcessing()) << "the player must live through it";
    engine::Json world = engine::Json::parse(StoredText("MapData"));
    EXPECT_GT(world["blockIDs"].size(), 0u);

    Tap("UI_GameProcessing/PauseButton");
    Frames(static_cast<int>(MapService::kAutosaveSeconds * 2 / frameSeconds));
    EXPECT_EQ(log.Count("Sandbox game saved automatically"), 1u);
}
