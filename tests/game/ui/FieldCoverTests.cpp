// Whatever covers the play field holds the game still: the first level's help, the first
// sandbox's tips, the backpack and an advertisement. The game is played from the menu by taps,
// as a player would; what must stand still is what the player could lose behind the cover:
// health (the survival drain), the creatures' places and the level's clock.
#include <string>

#include "app/AppScriptHost.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/platform/SimulatedAd.hpp"
#include "game/ui/UIManager.hpp"
#include "game/world/MapManager.hpp"
#include "support/GameFixture.hpp"
#include "support/PlayScript.hpp"

using engine::Vector3;

namespace {

class FieldCoverTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        guidesSeen = false;
        StartGame();
    }
    void Play(const std::string& script) { ASSERT_EQ(PlayScript(*eng, host, script), ""); }
    Player* ThePlayer() { return Manager<PlayerManager>()->GetPlayer(); }
    Vector3 FirstMonster() {
        engine::GameObject* root = Manager<MapManager>()->monsterRoot.Get();
        return root && root->childCount() > 0 ? root->GetChild(0)->position() : Vector3{};
    }
    // What play changes: the player's health and place, the first hostile's place, the clock.
    struct Snapshot {
        float hp;
        Vector3 player;
        Vector3 monster;
        float clock;
    };
    Snapshot Take() {
        return {ThePlayer()->CurrentHP(), ThePlayer()->gameObject()->position(), FirstMonster(),
                Service<GameService>()->gameTime};
    }
    void ExpectStill(const Snapshot& before, const char* under) {
        Snapshot now = Take();
        EXPECT_TRUE(Manager<UIManager>()->IsHoldingField()) << under;
        EXPECT_EQ(eng->timeScale(), 0.0f) << under;
        EXPECT_FLOAT_EQ(now.hp, before.hp) << under;
        EXPECT_EQ(now.player, before.player) << under;
        EXPECT_EQ(now.monster, before.monster) << under;
        EXPECT_FLOAT_EQ(now.clock, before.clock) << under;
    }
    SimulatedAd* ShownAd() { return scene().FindObjectOfType<SimulatedAd>(); }

    AppScriptHost host;
};

}  // namespace

TEST_F(FieldCoverTest, TheFirstLevelStandsStillUnderItsHelpAndRunsOnceItCloses) {
    Play("wait 10\ntap StartButton\nwait 30\n");
    ASSERT_TRUE(Service<GameService>()->IsProcessing());
    ASSERT_NE(scene().Find("Main/Canvas/UI_HelpMenu"), nullptr);
    Snapshot before = Take();
    // Longer than a beat of the drain, time enough for the shambler to walk up.
    Play("wait-seconds 6\n");
    ExpectStill(before, "the help");

    Play("tap Main/Canvas/UI_HelpMenu/Board/BackButton\nwait-seconds 6\n");
    Snapshot after = Take();
    EXPECT_FALSE(Manager<UIManager>()->IsHoldingField());
    EXPECT_EQ(eng->timeScale(), 1.0f);
    EXPECT_LT(after.hp, before.hp) << "the drain runs again";
    EXPECT_GT(after.clock, 5.0f);
}

TEST_F(FieldCoverTest, TheFirstSandboxStandsStillUnderItsTipsAndTheBackpack) {
    Play("wait 10\ntap SandBoxButton\nwait 30\n");
    ASSERT_TRUE(Service<GameService>()->IsProcessing());
    Snapshot before = Take();
    Play("wait-seconds 3\n");
    // A new world drops the player from above its column: it hangs there under the tips.
    ExpectStill(before, "the tips");

    Play("tap SandBoxTipsButton\nwait-seconds 2\n");
    EXPECT_FALSE(Manager<UIManager>()->IsHoldingField());
    EXPECT_LT(ThePlayer()->gameObject()->position().y, before.player.y) << "the player fell";

    Play("tap OpenPackButton\nwait 2\n");
    before = Take();
    Play("wait-seconds 6\n");
    ExpectStill(before, "the backpack");
    Play("tap Main/Canvas/UI_Packer/Frame/CloseButton\nwait 2\n");
    EXPECT_FALSE(Manager<UIManager>()->IsHoldingField());
}

// The interstitial shown as a lost level starts again lies over the new game's field.
TEST_F(FieldCoverTest, ARetriedLevelWaitsBehindItsAdvertisement) {
    SeeTheGuides();
    Play("wait 10\ntap StartButton\nwait 30\n");
    Service<GameService>()->GameFinished(false);
    java->SetPolicy(AdsPolicy::Visible);
    Play("wait 1\ntap Main/Canvas/UI_GameLose/Board/ReSetButton\nwait 2\n");
    ASSERT_TRUE(Service<GameService>()->IsProcessing());
    ASSERT_NE(ShownAd(), nullptr);
    Snapshot before = Take();
    Play("wait-seconds 2.5\n");
    ASSERT_NE(ShownAd(), nullptr) << "the advertisement ended too soon for the test";
    ExpectStill(before, "the advertisement");

    Play("wait-seconds 1.5\n");
    EXPECT_EQ(ShownAd(), nullptr);
    EXPECT_FALSE(Manager<UIManager>()->IsHoldingField());
    Play("wait-seconds 1\n");
    EXPECT_GT(Service<GameService>()->gameTime, before.clock);
}
