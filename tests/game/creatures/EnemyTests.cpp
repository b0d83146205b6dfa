/*
 * Takes hostile creatures from their pools, drives them with whole frames of game time and checks
 * how they wander, chase, strike, flinch, die and come back for reuse. Each test starts without a
 * player, because the fixture removes the scene's own; a test that needs one makes it before the
 * hostile, which holds its reference once initialised. Blows are then given or received through
 * the creatures' real methods, and the results are read from recorded hits, animator states,
 * dropped items and pool membership. Timing matters throughout: some checks rely on no frame
 * passing between two calls, others on a set span having passed.
 */
#include "game/creatures/Enemy.hpp"
#include "game/creatures/EnemyFixture.hpp"
#include "game/creatures/Enemy_Burst.hpp"

using engine::GameObject;
using engine::Vector3;

namespace {

class EnemyTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // The floor has to outlast several seconds of wandering in either direction, since a
        // creature that walked off its end would fall instead of showing its pace.
        Floor(-25, 25);
    }
};

}  // namespace

TEST_F(EnemyTest, AHostileWandersChasesTheNearPlayerStrikesWithCooldownAndGivesUpFarAway) {
    RecordingPlayer* player = MakePlayer({12, 0.6f, 0});
    Enemy* e = FromPool<Enemy>(ePoolType::Enemey_0, {0, 0.6f, 0});
    EXPECT_EQ(e->player.Get(), player);
    EXPECT_EQ(State(e), "ldie");

    // Out of sight: it only wanders, at walking pace.
    float walked = 0.0f;
    // A peak, not a last reading: one frame above walking pace is enough to fail the check below.
    float fastest = 0.0f;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Frames(1);
        // Distance from the start at x 0, counted the same to the left and to the right.
        walked = std::max(walked, std::fabs(e->gameObject()->position().x));
        fastest = std::max(fastest, Speed(e));
        ASSERT_FALSE(e->isFollowing);
    }
    EXPECT_GT(walked, 0.5f);
    EXPECT_LE(fastest, e->maxWalkSpped + 0.01f);
    EXPECT_TRUE(player->hits.empty());

    // Within vigilance: it runs at the player and strikes once per cooldown.
    player->gameObject()->SetPosition({e->gameObject()->position().x + 4.5f, 0.6f, 0});
    fastest = 0.0f;
    // The condition is tested before each frame and the run stops on the first hit, so the checks
    // that follow see the hostile in the state and place it struck from. Running more frames
    // before them would spoil the comparison.
    ASSERT_TRUE(RunUntil(
        [&] {
            fastest = std::max(fastest, Speed(e));
            return !player->hits.empty();
        },
        3.0));
    EXPECT_TRUE(e->isFollowing);
    EXPECT_NEAR(fastest, e->maxRunSpeed, 0.01f);
    // The gap began at 4.5 and must have closed to under 1.5: with the player at 6.5, the hostile
    // has to be past 5.
    EXPECT_GT(e->gameObject()->position().x, player->gameObject()->position().x - 1.5f);
    EXPECT_EQ(State(e), "attack_1");
    const PlayerHit& first = player->hits[0];
    EXPECT_FLOAT_EQ(first.value, e->attackPower);
    EXPECT_FLOAT_EQ(first.repel, e->repelPower);
    EXPECT_FLOAT_EQ(first.from.x, e->gameObject()->position().x);
    // Knocked away from the hostile.
    EXPECT_NEAR(player->desiredRepelledDirction.x, e->repelPower, 1.0f);

    RunSeconds(2.5);
    // The first hit plus two more in 2.5 seconds, which fits a cooldown between roughly 0.83 and
    // 1.25 seconds.
    ASSERT_EQ(player->hits.size(), 3u);
    for (size_t i = 1; i < player->hits.size(); ++i) {
        // A strike can only fall on a whole frame, so the gap may miss the cooldown slightly; a
        // frame and a half, 0.025 seconds, is allowed.
        EXPECT_NEAR(player->hits[i].time - player->hits[i - 1].time, e->attackCD, 1.5 / 60);
    }
    EXPECT_LT(Speed(e), 0.01f);

    // Beyond the follow radius it lets go and wanders again.
    player->gameObject()->SetPosition({e->gameObject()->position().x + 10.5f, 0.6f, 0});
    Frames(1);
    EXPECT_FALSE(e->isFollowing);
    // The peak starts again after the frame that ended the chase, so no running speed is carried
    // into the wandering check.
    fastest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        fastest = std::max(fastest, Speed(e));
    }
    EXPECT_LE(fastest, e->maxWalkSpped + 0.01f);
    EXPECT_EQ(player->hits.size(), 3u);
}

// Attack is called directly and no player is made, so the hostile neither chases nor strikes by
// itself between the cases. The targets are plain hit recorders moved to the player layer.
TEST_F(EnemyTest, AnAttackHitsTheFirstSolidCreatureInReachAndSwingsEvenAtNothing) {
    Enemy* e = FromPool<Enemy>(ePoolType::Enemey_2, {0, 0.6f, 0});
    auto playerLayered = [this](Vector3 at, bool trigger) {
        HitRecorder* c = Creature(at);
        c->gameObject()->SetLayer(engine::Layers::NameToLayer("Player"));
        c->bodyCollider->SetIsTrigger(trigger);
        // Without gravity the targets stay where they are put; a trigger would otherwise drop
        // through the floor before the swing.
        c->body->SetGravityScale(0);
        return c;
    };
    struct Case {
        const char* name;
        int solids;
        bool trigger;
    };
    const Case cases[] = {{"nothing in reach", 0, false},
                          {"only a trigger in reach", 0, true},
                          {"one creature", 1, false},
                          {"two creatures and a trigger", 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<HitRecorder*> targets;
        for (int i = 0; i < k.solids; ++i) {
            // The solids stand at x 0.3 and 0.5, both in reach at once, while the trigger waits on
            // the other side at -0.3.
            targets.push_back(playerLayered({0.3f + 0.2f * static_cast<float>(i), 0.6f, 0}, false));
        }
        HitRecorder* ghost = k.trigger ? playerLayered({-0.3f, 0.6f, 0}, true) : nullptr;
        Frames(2);
        // The case before left the cooldown full, and two frames do not run it down, so without
        // this the swing would be refused.
        e->attackCDTime = 0;
        e->Attack(7);
        EXPECT_EQ(State(e), "attack_1");
        EXPECT_FLOAT_EQ(e->attackCDTime, e->attackCD);
        // The hits are summed over the targets because the test leaves open which of two creatures
        // is struck.
        size_t hits = 0;
        for (HitRecorder* t : targets) {
            hits += t->hits.size();
            for (const Hit& h : t->hits) {
                EXPECT_FLOAT_EQ(h.value, 7.0f);
                EXPECT_FLOAT_EQ(h.repel, e->repelPower);
            }
        }
        EXPECT_EQ(hits, k.solids > 0 ? 1u : 0u);
        if (ghost) {
            EXPECT_TRUE(ghost->hits.empty());
        }
        // Cooling down, a second swing does nothing.
        e->Attack(7);
        size_t again = 0;
        for (HitRecorder* t : targets) {
            // Read before the target is destroyed; the total must equal the one from the first
            // swing.
            again += t->hits.size();
            engine::Destroy(t->gameObject());
        }
        EXPECT_EQ(again, hits);
        if (ghost) {
            engine::Destroy(ghost->gameObject());
        }
    }
}

TEST_F(EnemyTest, AHitHostileFlinchesAndAFatalHitKillsItOnceWithItsDrop) {
    Enemy* e = FromPool<Enemy>(ePoolType::Enemey_0, {0, 0.6f, 0});
    // Comes before the first blow because it initialises the creature a second time.
    SureDrop(e, 301);
    // The blow comes from x -1, left of the hostile, so the knock-back points right: +20.
    e->OnDamage(5, {-1, 0.6f, 0}, 20);
    EXPECT_FLOAT_EQ(e->CurrentHP(), e->maxHP - 5);
    EXPECT_EQ(State(e), "hit");
    EXPECT_TRUE(e->desiredRepelled);
    EXPECT_NEAR(e->desiredRepelledDirction.x, 20.0f, 0.01f);

    e->OnDamage(100, {1, 0.6f, 0}, 20);
    // Same frame as the fatal blow. If it counted as a second death, a second 301 would show up in
    // the last check.
    e->OnDamage(100, {1, 0.6f, 0}, 20);
    EXPECT_TRUE(e->isDead);
    EXPECT_EQ(State(e), "die");
    // Brackets the delay between death and drop: nothing after 0.9 seconds, the item and the
    // return to the pool by 1.1.
    RunSeconds(0.9);
    EXPECT_TRUE(DroppedIDs().empty());
    RunSeconds(0.2);
    EXPECT_EQ(DroppedIDs(), std::vector<int>{301});
    EXPECT_TRUE(InPool(e->gameObject(), ePoolType::Enemey_0));
    RunSeconds(1);
    EXPECT_EQ(DroppedIDs(), std::vector<int>{301});
}

TEST_F(EnemyTest, WithoutAPlayerAHostileStandsStill) {
    Enemy* e = FromPool<Enemy>(ePoolType::Enemey_0, {0, 0.6f, 0});
    ASSERT_EQ(e->player.Get(), nullptr);
    RunSeconds(3);
    EXPECT_NEAR(e->gameObject()->position().x, 0.0f, 0.01f);
    EXPECT_FALSE(e->isRandomMoveing);
}

// Each kind is hurt, killed and returned to its pool, then taken out until the very same object
// appears, so the checks read a used creature and not a fresh one.
TEST_F(EnemyTest, ARecycledCreatureComesBackCleanFromItsPool) {
    MakePlayer({2, 0.6f, 0});
    struct Case {
        ePoolType type;
        const char* firstState;
    };
    const Case cases[] = {{ePoolType::Enemey_0, "ldie"},
                          {ePoolType::Enemey_1, "ldie"},
                          {ePoolType::Enemey_2, "ldie"},
                          {ePoolType::Neutral_0, "idle"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(ToString(k.type));
        OrganismBase* c = FromPool<OrganismBase>(k.type, {0, 0.6f, 0});
        auto* exploder = dynamic_cast<Enemy_Burst*>(c);
        EXPECT_EQ(exploder != nullptr, k.type == ePoolType::Enemey_1);
        // A light blow first, so that the exploder too has lost health before it goes and the full
        // health checked later must have been restored.
        c->OnDamage(1, {-1, 0.6f, 0}, 20);
        RunSeconds(0.5);
        if (exploder) {
            // The exploder dies by its own fuse, which also switches its root off; a plain kill
            // would leave that part of the reset untested.
            exploder->Ignite();
            RunSeconds(1.05);
            ASSERT_FALSE(exploder->root->activeSelf());
        } else {
            c->OnDamage(1000, {-1, 0.6f, 0}, 20);
        }
        ASSERT_TRUE(c->isDead);
        RunSeconds(1.1);
        ASSERT_TRUE(InPool(c->gameObject(), k.type));

        OrganismBase* again = nullptr;
        std::vector<OrganismBase*> taken;
        // The pool may hand out others first, so up to ten are taken, set down one unit apart from
        // x -5 to -14, until the used one turns up.
        for (int i = 0; i < 10 && again != c; ++i) {
            again = FromPool<OrganismBase>(k.type, {static_cast<float>(-5 - i), 0.6f, 0});
            taken.push_back(again);
        }
        ASSERT_EQ(again, c);
        EXPECT_FLOAT_EQ(c->CurrentHP(), c->maxHP);
        EXPECT_FALSE(c->isDead);
        EXPECT_FALSE(c->body->isKinematic());
        EXPECT_NE(c->comp, nullptr);
        EXPECT_TRUE(c->root->activeSelf());
        EXPECT_FALSE(c->hpSpriteRoot->activeSelf());
        EXPECT_EQ(State(c), k.firstState);
        if (exploder) {
            EXPECT_FALSE(exploder->isIgnite);
            EXPECT_EQ(exploder->colorChangeSprite->color, (engine::Color{1, 1, 1, 1}));
        }
        // Alive again: hit, it takes damage and lives.
        c->OnDamage(1, {}, 0);
        EXPECT_FLOAT_EQ(c->CurrentHP(), c->maxHP - 1);
        // The list includes the creature under test, so everything taken in this case is recycled
        // before the next one.
        for (OrganismBase* t : taken) {
            t->OnRecycle();
        }
    }
}
