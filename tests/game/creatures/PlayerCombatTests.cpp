/*
 * Checks both sides of the player's fighting: swings raised as events on the bus and damage given
 * by direct call. Events take effect at once, so animation and hits are read right after raising
 * them, while cooldowns, knock-back and falls need game time to pass. Losing is checked in both
 * modes, because a death resets the carried level health in a level but deletes the saved world in
 * a sandbox, and a fall does neither. The health bar is followed through the fractions the player
 * raises for the HUD.
 */
#include "game/creatures/PlayerFixture.hpp"
#include "game/world/MapService.hpp"

using engine::RigidbodyType2D;
using engine::Vector2;
using engine::Vector3;

namespace {

class PlayerCombatTest : public PlayerFixture {};

}  // namespace

TEST_F(PlayerCombatTest, ABareHandedSwingHitsOneCreatureInFrontOnce) {
    PlayOnFloor();
    HitRecorder* front = Creature({1.0f, 0.5f, 0.0f});
    HitRecorder* beside = Creature({1.1f, 0.5f, 0.0f}, "Second");
    HitRecorder* behind = Creature({-1.0f, 0.5f, 0.0f}, "Behind");
    RunSeconds(0.2);

    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(AnimState(), "attack01");
    // Either of the two in front may be the one struck, so only their sum is fixed.
    ASSERT_EQ(front->hits.size() + beside->hits.size(), 1u) << "one creature per swing";
    const Hit& hit = front->hits.empty() ? beside->hits[0] : front->hits[0];
    EXPECT_FLOAT_EQ(hit.value, player->directAttackPower);
    EXPECT_EQ(hit.from, player->gameObject()->position());
    EXPECT_FLOAT_EQ(hit.repel, Player::kAttackRepelPower);
    EXPECT_TRUE(behind->hits.empty());

    // The cooldown swallows a second swing, animation and all.
    Frames(1);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(front->hits.size() + beside->hits.size(), 1u);
    // A small margin past the cooldown, so that rounding to whole frames cannot leave it
    // unfinished.
    RunSeconds(player->attackCD + 0.05);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(front->hits.size() + beside->hits.size(), 2u);

    // Turned round, the swing reaches the one behind.
    Move({-1.0f, 0.0f});
    // Walking left for a moment turns the player; the stop then ends the walk before the cooldown
    // is waited out.
    RunSeconds(0.1);
    Raise(eGlobalEvent::PlayerStop);
    RunSeconds(player->attackCD);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(behind->hits.size(), 1u);
}

TEST_F(PlayerCombatTest, AWieldedWeaponHitsWithItsOwnPower) {
    PlayOnFloor();
    HitRecorder* front = Creature({1.0f, 0.5f, 0.0f});
    RunSeconds(0.2);
    Hold(101);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(AnimState(), "attack02");
    ASSERT_EQ(front->hits.size(), 1u);
    EXPECT_FLOAT_EQ(front->hits[0].value, Row(101).EffectValue);
    EXPECT_EQ(CountOf(101), 1) << "a swing uses nothing up";

    // Food in the hand is no weapon.
    RunSeconds(player->attackCD + 0.05);
    // Replaces the weapon in slot 0, so the swing falls back to the bare-handed animation and
    // power.
    Hold(300);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(AnimState(), "attack01");
    ASSERT_EQ(front->hits.size(), 2u);
    EXPECT_FLOAT_EQ(front->hits[1].value, player->directAttackPower);
}

TEST_F(PlayerCombatTest, DamageLowersTheHealthShownAndKnocksThePlayerAway) {
    PlayOnFloor();
    // Starting the game may already have reported health; only the blow's own report should
    // remain.
    hpShown.clear();
    player->OnDamage(5.0f, {-3.0f, 0.5f, 0.0f}, 8.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 15.0f);
    // The bar gets a fraction of full health: 15 left of 20 is 0.75.
    EXPECT_EQ(hpShown, (std::vector<float>{0.75f}));
    float x0 = player->gameObject()->position().x;
    RunSeconds(0.1);
    EXPECT_GT(player->gameObject()->position().x, x0 + 0.05f) << "pushed away from the hit";

    // Without knock-back power the player stays put.
    RunSeconds(1.0);
    // Measured only after a second, when the first push has died down, so that its remains are not
    // taken for a new one.
    float x1 = player->gameObject()->position().x;
    player->OnDamage(1.0f, {-3.0f, 0.5f, 0.0f}, 0.0f);
    RunSeconds(0.2);
    EXPECT_NEAR(player->gameObject()->position().x, x1, 0.01f);
}

TEST_F(PlayerCombatTest, DyingInALevelLosesTheGameAndRestoresTheLevelHealth) {
    user->userData.levelHP = 8.0f;
    PlayOnFloor();
    // Takes the carried health of 8 into the player but also moves it to the start point, so the
    // next step puts it back on the floor.
    manager->ReSetPlayerToStartPoint();
    EXPECT_FLOAT_EQ(player->currentHP, 8.0f) << "a level starts with the carried health";
    player->ReSetPoition({0.0f, 0.5f, 0.0f});

    std::vector<bool> deadWhenTold;
    engine::Disposable sub = game->SubOnGameStateChange().Subscribe(
        [&](const eGameState&) { deadWhenTold.push_back(player->isDead); });
    hpShown.clear();
    // 9 against a health of 8 kills, and the bar shows 0, not a negative fraction.
    player->OnDamage(9.0f, {}, 0.0f);
    EXPECT_TRUE(player->isDead);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_FALSE(game->isWin);
    EXPECT_EQ(deadWhenTold, (std::vector<bool>{false})) << "the game ends before the death";
    EXPECT_EQ(AnimState(), "die");
    EXPECT_EQ(player->body->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(player->body->velocity(), (Vector2{}));
    // The next level would otherwise begin with the health that was carried into this one.
    EXPECT_FLOAT_EQ(user->userData.levelHP, player->maxHP);
    EXPECT_EQ(hpShown, (std::vector<float>{0.0f}));

    // Later blows only repeat the empty bar.
    user->userData.levelHP = 3.0f;
    player->OnDamage(2.0f, {}, 4.0f);
    EXPECT_EQ(hpShown, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(user->userData.levelHP, 3.0f);
    EXPECT_EQ(deadWhenTold.size(), 1u);
    Vector3 at = player->gameObject()->position();
    RunSeconds(1.0);
    EXPECT_EQ(player->gameObject()->position(), at) << "the dead lie still";
    // The callback writes to a local vector, so it must be detached before the test returns.
    sub.Dispose();
}

TEST_F(PlayerCombatTest, DyingInASandboxDeletesTheSavedWorld) {
    MapService* maps = Service<MapService>();
    PlayOnFloor(true);
    // A saved world has to exist first, or its absence at the end would prove nothing.
    maps->SaveMapData(world, Manager<MapManager>()->monsterRoot.Get(),
                      Manager<MapManager>()->neutralRoot.Get());
    ASSERT_TRUE(maps->HasMapData());
    // Kept for comparison: a sandbox death leaves the level health alone.
    float levelHP = user->userData.levelHP;

    player->OnDamage(player->maxHP, {}, 0.0f);
    EXPECT_TRUE(player->isDead);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_FALSE(maps->HasMapData());
    EXPECT_FLOAT_EQ(user->userData.levelHP, levelHP);
}

TEST_F(PlayerCombatTest, FallingBelowTheDeadZoneLosesTheGameWithoutDying) {
    for (bool sandBox : {false, true}) {
        SCOPED_TRACE(sandBox ? "sandbox" : "level");
        MapService* maps = Service<MapService>();
        user->userData.levelHP = 6.0f;
        maps->SaveMapData(world, nullptr, nullptr);
        // No floor is laid in this test, so the player falls from the start. The game still runs
        // after 0.5 seconds and is lost by 2.
        Play(sandBox, {30.0f, 0.0f, 0.0f});
        RunSeconds(0.5);
        EXPECT_TRUE(game->IsProcessing());
        RunSeconds(1.5);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_FALSE(game->isWin);
        EXPECT_FALSE(player->isDead);
        EXPECT_NE(AnimState(), "die");
        // The save survives in both modes, unlike after a death in the sandbox.
        EXPECT_TRUE(maps->HasMapData());
        EXPECT_FLOAT_EQ(user->userData.levelHP, 6.0f);
        // Ends this pass's game so that the second mode starts from a game that is not running.
        game->GameNotStarted();
    }
}
