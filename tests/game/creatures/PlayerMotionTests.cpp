/*
 * Steers the player with bus commands, a key and game state changes, lets simulated frames pass,
 * and measures where the body ends up. A command sets a wish on the player, such as a direction or
 * a jump, and the physics frames turn it into movement, so most checks of position come after a
 * run of time. Heights are those of the feet: on a floor of cells centred on y 0 the player stands
 * at 0.5. Tolerances absorb the physics steps, while positions set by the manager are compared
 * exactly.
 */
#include <cmath>

#include "game/creatures/PlayerFixture.hpp"

using engine::RigidbodyType2D;
using engine::Vector2;
using engine::Vector3;

namespace {

class PlayerMotionTest : public PlayerFixture {
  protected:
    // Highest feet over `seconds`.
    float Peak(double seconds) {
        // Starts from the present height, so the result is never below it, and samples after each
        // of 60 frames per second. The game really advances meanwhile: after Peak(1.0) the player
        // has jumped and landed again.
        float peak = player->gameObject()->position().y;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Frames(1);
            peak = std::max(peak, player->gameObject()->position().y);
        }
        return peak;
    }
};

}  // namespace

TEST_F(PlayerMotionTest, TheSceneHoldsOnePlayerStillUntilAGameStarts) {
    EXPECT_EQ(player->gameObject()->parent(), manager->gameObject());
    EXPECT_EQ(player->body->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FALSE(player->isDead);
    EXPECT_FLOAT_EQ(player->currentHP, player->maxHP);
    // This test places no floor, so a body that gravity could move would have fallen by the end of
    // these 60 frames.
    Frames(60);
    EXPECT_EQ(player->gameObject()->position(), (Vector3{}));

    game->GameProcessing(false);
    EXPECT_EQ(player->body->bodyType(), RigidbodyType2D::Dynamic);
    game->GameFinished(false);
    // Finishing a game leaves the body dynamic; it is the return to the menu that makes it
    // kinematic again.
    EXPECT_EQ(player->body->bodyType(), RigidbodyType2D::Dynamic);
    game->GameNotStarted();
    EXPECT_EQ(player->body->bodyType(), RigidbodyType2D::Kinematic);
}

TEST_F(PlayerMotionTest, StandsOnBlocksAndWalksAtItsRunSpeed) {
    PlayOnFloor();
    RunSeconds(1.0);
    EXPECT_NEAR(player->gameObject()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(player->gameObject()->position().x, 0.0f, 0.01f);

    Move({1.0f, 0.0f});
    EXPECT_EQ(player->roleAnimator->GetInteger("State"), 1);
    EXPECT_EQ(AnimState(), "move");
    // Measured from where the walk begins. The tolerance of 0.3 leaves room for getting up to
    // speed from rest.
    float x0 = player->gameObject()->position().x;
    RunSeconds(1.0);
    float walked = player->gameObject()->position().x - x0;
    EXPECT_NEAR(walked, player->maxRunSpeed, 0.3f);
    EXPECT_NEAR(player->gameObject()->position().y, 0.5f, 0.05f);
    EXPECT_GT(player->GetDirction().x, 0.0f);

    Move({-1.0f, 0.7f});
    EXPECT_FLOAT_EQ(player->inputDirction.y, 0.0f) << "no climbing off a ladder";
    RunSeconds(0.5);
    EXPECT_LT(player->GetDirction().x, 0.0f);

    Raise(eGlobalEvent::PlayerStop);
    EXPECT_EQ(player->roleAnimator->GetInteger("State"), 0);
    EXPECT_EQ(AnimState(), "idle");
    // A short time to come to rest, so that the next half second measures standing and not
    // braking.
    RunSeconds(0.2);
    float stoppedAt = player->gameObject()->position().x;
    RunSeconds(0.5);
    EXPECT_NEAR(player->gameObject()->position().x, stoppedAt, 0.01f);
    EXPECT_LT(player->GetDirction().x, 0.0f) << "standing keeps the facing";
}

TEST_F(PlayerMotionTest, JumpsFromTheBusAndFromSpaceOnlyWhenOnTheGround) {
    PlayOnFloor();
    Raise(eGlobalEvent::PlayerJump);
    float peak = Peak(1.0);
    EXPECT_NEAR(peak - 0.5f, player->jumpHeight, 0.25f);
    EXPECT_NEAR(player->gameObject()->position().y, 0.5f, 0.05f);

    // The jump before has landed by now, so the key also starts from the ground and must reach the
    // same height.
    pointer->Press(engine::KeyCode::Space);
    EXPECT_NEAR(Peak(1.0) - 0.5f, player->jumpHeight, 0.25f);

    // A jump asked for in mid-air is forgotten, not saved for the landing.
    Raise(eGlobalEvent::PlayerJump);
    RunSeconds(0.2);
    Raise(eGlobalEvent::PlayerJump);
    float second = Peak(1.5);
    // The upper bound rules out a second lift in mid-air, and the height checked next rules out a
    // jump still under way.
    EXPECT_LT(second - 0.5f, player->jumpHeight + 0.25f);
    EXPECT_NEAR(player->gameObject()->position().y, 0.5f, 0.05f);
}

// A pit one block wide and one deep: a touch player holds the joystick into a wall with one
// thumb and taps jump with the other. The wall must take nothing from the jump, and the player
// comes out onto the side it pushes towards.
TEST_F(PlayerMotionTest, AJumpAgainstAPitWallRisesAsHighAsAFreeOne) {
    // The pit's bottom is a cell at (0, 0) with its top at 0.5. The floors on both sides lie one
    // higher, so the rim is at 1.5 and the walls stand at x -0.5 and 0.5.
    Place(11, 0, 0);
    Floor(-6, -1, 1.0f);
    Floor(1, 6, 1.0f);
    struct Case {
        const char* name;
        float push;
    };
    const Case cases[] = {
        {"not pushing", 0.0f},
        {"pushing into the left wall", -1.0f},
        {"pushing into the right wall", 1.0f},
    };
    Play(false, {0.0f, 0.5f, 0.0f});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Ends the push of the case before, which would otherwise carry the player off the middle
        // again.
        Raise(eGlobalEvent::PlayerStop);
        player->ReSetPoition({0.0f, 0.5f, 0.0f});
        RunSeconds(0.5);
        if (k.push != 0) {
            Move({k.push, 0.0f});
        }
        RunSeconds(0.3);
        const Vector3 start = player->gameObject()->position();
        ASSERT_NEAR(start.y, 0.5f, 0.05f);
        // Against the wall (half the capsule's width from the pit's side), or in the middle.
        ASSERT_NEAR(start.x, k.push * 0.15f, 0.02f);

        Raise(eGlobalEvent::PlayerJump);
        float peak = start.y;
        // Twenty frames are a third of a second, and the rise must happen within them.
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            peak = std::max(peak, player->gameObject()->position().y);
        }
        if (k.push == 0) {
            EXPECT_NEAR(peak - start.y, player->jumpHeight, 0.25f);
            continue;
        }
        // Over the rim before the top of the jump, then on to the side it pushes towards.
        EXPECT_GT(peak, 1.5f) << "the jump did not lift the player out of the pit";
        RunSeconds(1.0);
        const Vector3 end = player->gameObject()->position();
        EXPECT_NEAR(end.y, 1.5f, 0.05f) << "not standing on the rim";
        // Multiplying by the push lets one check serve both sides: an end at x -1.4 after pushing
        // left gives 1.4.
        EXPECT_GT(end.x * k.push, 1.0f) << "still in the pit at x " << end.x;
    }
}

TEST_F(PlayerMotionTest, ClimbsWhileInALadderAndFallsBackOnceOut) {
    Floor(-6, 6);
    for (int y = 1; y <= 4; ++y) {
        Place(23, 2, static_cast<float>(y));
    }
    Play(false, {2.0f, 0.5f, 0.0f});
    RunSeconds(0.2);
    // Standing in the ladder's cells is enough to set the wish to climb; no direction has been
    // given yet.
    EXPECT_TRUE(player->desiredClimb);

    Move({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(player->inputDirction.y, 1.0f);
    EXPECT_EQ(AnimState(), "move");
    RunSeconds(0.5);
    // From 0.5 to above 1.9 in half a second, higher than the player could be while standing on
    // the floor.
    EXPECT_GT(player->gameObject()->position().y, 1.9f);

    Move({1.0f, 0.0f});
    RunSeconds(0.5);
    Raise(eGlobalEvent::PlayerStop);
    RunSeconds(1.0);
    EXPECT_FALSE(player->desiredClimb);
    EXPECT_NEAR(player->gameObject()->position().y, 0.5f, 0.05f) << "off the ladder it falls";
}

TEST_F(PlayerMotionTest, LeavingTheGameDropsEveryMotionWish) {
    PlayOnFloor();
    Move({1.0f, 0.0f});
    RunSeconds(0.3);
    // Asked for just before the game ends, so that there is a jump wish as well as a running speed
    // to drop.
    Raise(eGlobalEvent::PlayerJump);
    game->GameFinished(true);
    EXPECT_FALSE(player->desiredJump);
    EXPECT_EQ(player->desiredVelocity, (Vector3{}));
    EXPECT_EQ(player->body->velocity(), (Vector2{}));

    // Back at the menu the manager takes the player home and it stays there.
    game->GameNotStarted();
    RunSeconds(0.5);
    EXPECT_EQ(player->gameObject()->position(), (Vector3{}));
}

TEST_F(PlayerMotionTest, CommandsAndGamesAfterThePlayerIsGoneReachNothing) {
    PlayOnFloor();
    engine::Destroy(player->gameObject());
    // The frame lets the destruction take effect before the commands are sent.
    Frames(1);
    for (eGlobalEvent e :
         {eGlobalEvent::PlayerJump, eGlobalEvent::PlayerAttack, eGlobalEvent::PlayerStop,
          eGlobalEvent::PlayerSleep, eGlobalEvent::PlayerEdibleItem, eGlobalEvent::PlayerIgniteTNT,
          eGlobalEvent::CheckPlayerWeapon}) {
        Raise(e);
    }
    Move({1.0f, 0.0f});
    EXPECT_EQ(manager->GetPlayer(), nullptr);
    manager->ReSetPlayerToStartPoint();
    manager->PlayerRebirth();
    manager->UpdatePlayerSkin();
    // Longer than the five seconds between two hits of the survival drain, so the drain comes due
    // with no player to hit. The same wait follows the second start.
    RunSeconds(6.0);
    game->GameNotStarted();
    game->GameProcessing(true);
    RunSeconds(6.0);
    // With nobody left to die, the drain must not end the game either.
    EXPECT_TRUE(game->IsProcessing());
}
