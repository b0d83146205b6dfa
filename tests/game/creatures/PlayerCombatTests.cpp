/*
 * Drives the player through attacks, blows taken and death on a running headless game. Commands go
 * in as bus events or direct calls on the player, simulated time then passes, and the results are
 * read from hit recorders, from the player's own state and from hpShown, which collects the health
 * fractions raised for the HUD. Expected times are built from the game's own fields, such as
 * attackCD, with small margins to stay clear of frame boundaries. Order matters within a test,
 * since cooldowns and the grace after a hit carry over from one step to the next.
 */
#include <algorithm>

#include "game/creatures/Enemy.hpp"
#include "game/creatures/HitFlash.hpp"
#include "game/creatures/PlayerFixture.hpp"
#include "game/world/Block_Harm.hpp"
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
    // Both creatures stand in the attack box and the test does not care which one is struck, so
    // the two counts are added. It has to be an ASSERT, because the next line indexes into
    // whichever list is not empty.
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
    // The extra 0.05 s puts the press past the end of the cooldown instead of on its last frame.
    RunSeconds(player->attackCD + 0.05);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(front->hits.size() + beside->hits.size(), 2u);

    // Turned round, the swing reaches the one behind.
    Move({-1.0f, 0.0f});
    // The move is held for 0.1 s and then stopped. That time and the attackCD that follows add up
    // to more than one cooldown, and the facing has to outlast the stop for the last swing to
    // reach the creature at x -1.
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
    // The expected power is read from the item table, so rebalancing the weapon does not break the
    // test.
    EXPECT_FLOAT_EQ(front->hits[0].value, Row(101).EffectValue);
    EXPECT_EQ(CountOf(101), 1) << "a swing uses nothing up";

    // Food in the hand is no weapon.
    RunSeconds(player->attackCD + 0.05);
    // Hold overwrites slot 0, so the weapon is gone and the food is now the selected item.
    Hold(300);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_EQ(AnimState(), "attack01");
    ASSERT_EQ(front->hits.size(), 2u);
    EXPECT_FLOAT_EQ(front->hits[1].value, player->directAttackPower);
}

TEST_F(PlayerCombatTest, AnAttackWithTheStickTheOtherWayTurnsFirstAndShowsItsReach) {
    PlayOnFloor();
    HitRecorder* front = Creature({1.0f, 0.5f, 0.0f});
    HitRecorder* behind = Creature({-1.0f, 0.5f, 0.0f}, "Behind");
    RunSeconds(0.2);
    // Facing right at the start is a precondition: without it, the turn to the left checked below
    // would prove nothing.
    ASSERT_GT(player->GetDirction().x, 0.0f);
    SwingReach* swing = player->swingReach.Get();
    ASSERT_NE(swing, nullptr);
    EXPECT_FALSE(swing->gameObject()->activeSelf());

    // The stick pushed left and the attack pressed in the same frame.
    Move({-1.0f, 0.0f});
    // No frame runs between the move and the attack, so the turn must already be in effect when
    // the attack event is handled, not on a later update.
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_LT(player->GetDirction().x, 0.0f);
    EXPECT_EQ(behind->hits.size(), 1u);
    EXPECT_TRUE(front->hits.empty());

    // The swing lies over the attack box, on the side struck.
    ASSERT_TRUE(swing->gameObject()->activeSelf());
    const Vector3 centre = player->GetCentralPoint();
    const Vector3 at = swing->gameObject()->position();
    EXPECT_NEAR(at.x, centre.x - player->attackPointOffsetX, 0.01f);
    EXPECT_NEAR(at.y, centre.y, 0.01f);
    // The negative x scale mirrors the picture to the left while its size still equals the attack
    // box.
    EXPECT_FLOAT_EQ(swing->gameObject()->localScale().x, -player->attackBox.x);
    EXPECT_FLOAT_EQ(swing->gameObject()->localScale().y, player->attackBox.y);
    RunSeconds(swing->duration + 0.05);
    EXPECT_FALSE(swing->gameObject()->activeSelf()) << "a swing shows only briefly";

    // A swing during the cooldown does nothing, and shows nothing.
    Raise(eGlobalEvent::PlayerStop);
    Raise(eGlobalEvent::PlayerAttack);
    // Counted from the swing that landed, the time is (duration + 0.05) + (attackCD - duration -
    // 0.1) = attackCD - 0.05, so the next press still falls just inside the cooldown.
    RunSeconds(player->attackCD - swing->duration - 0.1);
    Raise(eGlobalEvent::PlayerAttack);
    EXPECT_FALSE(swing->gameObject()->activeSelf());
}

TEST_F(PlayerCombatTest, AStruckHostileFlashesIsThrownBackAndWearsItsHealth) {
    PlayOnFloor();
    MapManager* map = Manager<MapManager>();
    engine::GameObject* go =
        pools->Get(ePoolType::Enemey_0, map->monsterRoot.Get(), {1.2f, 0.5f, 0});
    auto* shambler = go->GetComponent<Enemy>();
    shambler->Init();
    // It has got up and stands within its reach of the player, striking.
    RunSeconds(1.0);
    // Read after the first second because the creature may have moved from its spawn point. The
    // throw is measured from here.
    const float x0 = go->position().x;
    ASSERT_LT(x0 - player->gameObject()->position().x, 1.5f);

    Raise(eGlobalEvent::PlayerAttack);
    ASSERT_FLOAT_EQ(shambler->CurrentHP(), shambler->maxHP - player->directAttackPower);
    HitFlash* flash = go->GetComponent<HitFlash>();
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(flash->flashing());
    // The bar keeps its colours through the flash.
    auto* fill = go->Find("HPBar/Fill")->GetComponent<engine::SpriteRenderer>();
    EXPECT_NE(fill->color, HitFlash::kFlashColor);
    RunSeconds(0.2);
    EXPECT_GT(go->position().x - x0, 0.7f) << "thrown back far enough to see";

    // Twelve seconds is long enough to show that the bar is not hidden again some time after the
    // hit.
    RunSeconds(12.0);
    EXPECT_TRUE(go->Find("HPBar")->activeSelf()) << "a hurt creature shows its health";
}

TEST_F(PlayerCombatTest, AfterAHitThePlayerBlinksAndFurtherHitsGlanceOffForAMoment) {
    PlayOnFloor();
    std::vector<engine::SpriteRenderer*> figure;
    player->root->GetComponentsInChildren<engine::SpriteRenderer>(figure);
    ASSERT_FALSE(figure.empty()) << "the player wears a skin";
    auto shownSprites = [&figure] {
        return std::count_if(figure.begin(), figure.end(),
                             [](const engine::SpriteRenderer* s) { return s->enabled(); });
    };
    // The baseline is counted before the hit rather than taken as figure.size(), since some of the
    // sprites may be disabled to begin with.
    const auto allShown = shownSprites();

    player->OnDamage(3.0f, {-3.0f, 0.5f, 0.0f}, 0.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 17.0f);
    EXPECT_TRUE(player->Invulnerable());
    // It blinks: out at once, then in and out again.
    EXPECT_EQ(shownSprites(), 0);
    int shownFrames = 0;
    int hiddenFrames = 0;
    // 24 frames make the 0.4 s named below. A frame counts as shown if the full baseline is
    // visible and as hidden otherwise, and each kind must turn up at least five times.
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        (shownSprites() == allShown ? shownFrames : hiddenFrames) += 1;
    }
    EXPECT_GT(shownFrames, 4);
    EXPECT_GT(hiddenFrames, 4);

    // 0.4 s after it a creature's hit, a blast or spikes glance off, knock-back and all.
    hpShown.clear();
    const float x0 = player->gameObject()->position().x;
    player->OnDamage(3.0f, {-3.0f, 0.5f, 0.0f}, 10.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 17.0f);
    EXPECT_TRUE(hpShown.empty());
    // Hunger is no hit: it still bites, and starts no new grace.
    player->SurviveDamage(1.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 16.0f);
    // This brings the time since the first hit to about 0.55 s. The grace has to be over by then,
    // so neither the deflected hit nor the hunger may have prolonged it.
    RunSeconds(0.15);
    EXPECT_NEAR(player->gameObject()->position().x, x0, 0.01f);
    EXPECT_FALSE(player->Invulnerable());
    EXPECT_EQ(shownSprites(), allShown) << "the blink ends with the figure shown";

    // This hit lands, 16 - 3 = 13, and opens a new grace period, which the reset below must then
    // cut short without a frame passing.
    player->OnDamage(3.0f, {-3.0f, 0.5f, 0.0f}, 0.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 13.0f);

    // A new life starts without the grace.
    manager->ReSetPlayerToStartPoint();
    EXPECT_FALSE(player->Invulnerable());
    EXPECT_EQ(shownSprites(), allShown);
}

TEST_F(PlayerCombatTest, SpikesHurtThePlayerSteadilyAndWaitOutTheGraceOfAnEarlierHit) {
    Floor(-6, 6);
    // The player starts three cells away from where the spike goes, so the first hit's damage is
    // not mixed with the spike's.
    Play(false, {3.0f, 0.5f, 0.0f});
    RunSeconds(0.3);
    auto* spike = Place<Block_Harm>(8, 0.0f, 1.0f);
    spike->repelPower = 0.0f;  // so the player stays on it
    player->OnDamage(2.0f, {10.0f, 0.5f, 0.0f}, 0.0f);
    ASSERT_FLOAT_EQ(player->currentHP, 18.0f);
    // Onto the spike while the earlier hit's grace lasts.
    player->ReSetPoition({0.0f, 1.6f, 0.0f});
    hpShown.clear();
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(player->currentHP, 18.0f);
    // About 0.6 s have now passed since the first hit, so the grace is over and the spike has
    // bitten once. Two more intervals add two bites, which gives the factor 3 below.
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(player->currentHP, 18.0f - spike->harmPower) << "hurt once the grace ends";
    RunSeconds(2.0 * spike->harmInterval);
    EXPECT_FLOAT_EQ(player->currentHP, 18.0f - 3.0f * spike->harmPower) << "then at a steady rate";
}

TEST_F(PlayerCombatTest, DamageLowersTheHealthShownAndKnocksThePlayerAway) {
    PlayOnFloor();
    hpShown.clear();
    player->OnDamage(5.0f, {-3.0f, 0.5f, 0.0f}, 8.0f);
    EXPECT_FLOAT_EQ(player->currentHP, 15.0f);
    // The HUD is sent a fraction of the maximum, not points: 15 of 20 is 0.75.
    EXPECT_EQ(hpShown, (std::vector<float>{0.75f}));
    float x0 = player->gameObject()->position().x;
    RunSeconds(0.1);
    EXPECT_GT(player->gameObject()->position().x, x0 + 0.05f) << "pushed away from the hit";

    // Without knock-back power the player stays put.
    RunSeconds(1.0);
    float x1 = player->gameObject()->position().x;
    player->OnDamage(1.0f, {-3.0f, 0.5f, 0.0f}, 0.0f);
    RunSeconds(0.2);
    EXPECT_NEAR(player->gameObject()->position().x, x1, 0.01f);
}

TEST_F(PlayerCombatTest, DyingInALevelLosesTheGameAndRestoresTheLevelHealth) {
    user->userData.levelHP = 8.0f;
    PlayOnFloor();
    manager->ReSetPlayerToStartPoint();
    EXPECT_FLOAT_EQ(player->currentHP, 8.0f) << "a level starts with the carried health";
    // The reset took the player to the level's start point. This puts it back on the test floor.
    player->ReSetPoition({0.0f, 0.5f, 0.0f});

    std::vector<bool> deadWhenTold;
    // Subscribed after the game has started, so the finish is the one change recorded. The handler
    // notes isDead at that moment, which pins the order: listeners hear of the end before the
    // player is marked dead.
    engine::Disposable sub = game->SubOnGameStateChange().Subscribe(
        [&](const eGameState&) { deadWhenTold.push_back(player->isDead); });
    hpShown.clear();
    player->OnDamage(9.0f, {}, 0.0f);
    EXPECT_TRUE(player->isDead);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_FALSE(game->isWin);
    EXPECT_EQ(deadWhenTold, (std::vector<bool>{false})) << "the game ends before the death";
    EXPECT_EQ(AnimState(), "die");
    EXPECT_EQ(player->body->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(player->body->velocity(), (Vector2{}));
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
    sub.Dispose();
}

TEST_F(PlayerCombatTest, DyingInASandboxDeletesTheSavedWorld) {
    MapService* maps = Service<MapService>();
    PlayOnFloor(true);
    maps->SaveMapData(world, Manager<MapManager>()->monsterRoot.Get(),
                      Manager<MapManager>()->neutralRoot.Get());
    ASSERT_TRUE(maps->HasMapData());
    // Remembered to show that dying in a sandbox leaves the health carried between levels alone,
    // unlike dying in a level.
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
        // There is no floor at x 30, so the player falls at once. The game must still be running
        // after 0.5 s and be over by 2 s.
        Play(sandBox, {30.0f, 0.0f, 0.0f});
        RunSeconds(0.5);
        EXPECT_TRUE(game->IsProcessing());
        RunSeconds(1.5);
        EXPECT_TRUE(game->IsFinished());
        EXPECT_FALSE(game->isWin);
        EXPECT_FALSE(player->isDead);
        EXPECT_NE(AnimState(), "die");
        EXPECT_TRUE(maps->HasMapData());
        EXPECT_FLOAT_EQ(user->userData.levelHP, 6.0f);
        // Takes the finished game back to the not-started state before the second pass starts one
        // in the other mode.
        game->GameNotStarted();
    }
}
