/*
 * Follows exploding creatures from lighting to blast, death and return to their pool, and checks
 * what the blast does to the player, blocks, dropped items, TNT and other creatures. A burning
 * fuse lasts about a second, after which the blast hides the creature's root and kills the
 * creature itself; its drop and its return to the pool come about another second later. The waits
 * in the tests are built around these two delays. Other tests cut the fuse short by a kill, a
 * recycle or a destroy, and then no blast may come.
 */
#include <cmath>

#include "game/creatures/EnemyFixture.hpp"
#include "game/creatures/Enemy_Burst.hpp"
#include "game/world/Block_TNT.hpp"

using engine::GameObject;
using engine::Vector3;

namespace {

// Used both as the block to place and as the item id expected among the drops once that block is
// broken.
constexpr int kDirt = 1;
constexpr int kTNT = 25;
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kWhite{1, 1, 1, 1};

class EnemyBurstTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        Floor(-25, 25);
    }
    Enemy_Burst* Exploder(float x) {
        return FromPool<Enemy_Burst>(ePoolType::Enemey_1, {x, 0.6f, 0});
    }
    // The blast turns off the root while the object itself stays until it is pooled, so a hidden
    // root tells that the blast has happened.
    static bool Shown(Enemy_Burst* e) { return e->root->activeSelf(); }
    static int HitsOf(const RecordingPlayer* p, float value) {
        int n = 0;
        for (const PlayerHit& h : p->hits) {
            n += h.value == value ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(EnemyBurstTest, ReachingThePlayerItStopsFlashesFasterAndBlowsUpAfterItsDelay) {
    RecordingPlayer* player = MakePlayer({4, 0.6f, 0});
    Enemy_Burst* e = Exploder(0);
    SureDrop(e, 301);
    EXPECT_EQ(State(e), "ldie");
    // The creature walks up to the player by itself; the 4 seconds only limit the wait if it never
    // lights.
    ASSERT_TRUE(RunUntil([&] { return e->isIgnite; }, 4.0));
    EXPECT_EQ(State(e), "attack_1");
    EXPECT_EQ(e->desiredVelocity, Vector3{});
    double lit = eng->time();
    float litX = e->gameObject()->position().x;
    // Within its blast, beside it: a block with loot and a dropped item.
    float column = std::round(litX);
    BaseBlock* dirt = Place(kDirt, column - 1, 1);
    GameObject* item = Drop(4, {column - 1, 2.2f, 0})->gameObject();

    engine::SpriteRenderer* sprite = e->colorChangeSprite.Get();
    ASSERT_NE(sprite, nullptr);
    int flashesFirstHalf = 0;
    int flashesSecondHalf = 0;
    bool wasRed = false;
    // Ends with the blast, or after 2 seconds if none comes, in which case the delay check below
    // fails.
    while (Shown(e) && eng->time() - lit < 2.0) {
        Frames(1);
        bool isRed = sprite->color == kRed;
        // Counts changes to red and not red frames, so a flash that lasts several frames counts
        // once.
        if (isRed && !wasRed) {
            (eng->time() - lit < 0.5 ? flashesFirstHalf : flashesSecondHalf)++;
        }
        wasRed = isRed;
        ASSERT_TRUE(player->hits.empty() || !Shown(e));
    }
    // The loop sees the blast only at frame ends, hence a tolerance of one and a half frames at 60
    // per second.
    EXPECT_NEAR(eng->time() - lit, e->delayTime, 1.5 / 60);
    EXPECT_GE(flashesFirstHalf, 1);
    EXPECT_GT(flashesSecondHalf, flashesFirstHalf + 1);
    // Frozen while it burned.
    EXPECT_NEAR(e->gameObject()->position().x, litX, 0.05f);

    // The blast: the player hurt and knocked back, the block broken with its loot, the item gone.
    ASSERT_EQ(player->hits.size(), 1u);
    EXPECT_FLOAT_EQ(player->hits[0].value, e->attackPower);
    EXPECT_FLOAT_EQ(player->hits[0].repel, e->repelPower);
    EXPECT_FLOAT_EQ(player->hits[0].from.x, e->gameObject()->position().x);
    // The creature came from the left, so the knock-back must point to the right.
    EXPECT_GT(player->desiredRepelledDirction.x, 0.0f);
    EXPECT_FALSE(dirt->active);
    EXPECT_TRUE(InPool(item, ePoolType::BaseItem));
    // Only the block's loot lies there: the dropped item was removed, and the creature's own drop
    // 301 is not due yet.
    EXPECT_EQ(DroppedIDs(), std::vector<int>{kDirt});
    EXPECT_TRUE(e->burstEffect->isPlaying());
    EXPECT_EQ(sprite->color, kWhite);

    // Dead in its own blast: one drop a second later, back in its pool.
    EXPECT_TRUE(e->isDead);
    RunSeconds(1.1);
    EXPECT_TRUE(InPool(e->gameObject(), ePoolType::Enemey_1));
    EXPECT_EQ(DroppedIDs(), (std::vector<int>{kDirt, 301}));
    // Waiting on shows that the drop and the hit happen once and are not repeated after pooling.
    RunSeconds(2);
    EXPECT_EQ(DroppedIDs(), (std::vector<int>{kDirt, 301}));
    EXPECT_EQ(player->hits.size(), 1u);
}

TEST_F(EnemyBurstTest, ItsBlastLightsTNTWhichBurnsItsOwnFullFuse) {
    Enemy_Burst* e = Exploder(0);
    Block_TNT* tnt = Place<Block_TNT>(kTNT, 1, 1);
    e->Ignite();
    RunSeconds(1.05);
    ASSERT_FALSE(Shown(e));
    EXPECT_TRUE(tnt->isIgnite);
    EXPECT_TRUE(tnt->gameObject()->Find("Sprite")->activeSelf());
    // This is 1.95 s after lighting. A TNT that shared the creature's fuse would be gone, but its
    // own began only with the blast at about 1 s; by 2.10 s it has burned out too.
    RunSeconds(0.9);
    EXPECT_TRUE(tnt->gameObject()->Find("Sprite")->activeSelf());
    RunSeconds(0.15);
    EXPECT_FALSE(tnt->gameObject()->Find("Sprite")->activeSelf());
}

TEST_F(EnemyBurstTest, KilledWhileItsFuseBurnsItNeverBlowsUpButStillDrops) {
    RecordingPlayer* player = MakePlayer({0.8f, 0.6f, 0});
    Enemy_Burst* e = Exploder(0);
    SureDrop(e, 301);
    BaseBlock* dirt = Place(kDirt, -1, 1);
    e->Ignite();
    // About halfway through the fuse, so there is still a blast to prevent.
    RunSeconds(0.5);
    e->OnDamage(100, {-1, 0.6f, 0}, 0);
    EXPECT_TRUE(e->isDead);
    // The kill may fall into a red flash, and the colour must not stay on a creature that will be
    // used again.
    EXPECT_EQ(e->colorChangeSprite->color, kWhite);
    // Covers both the rest of the fuse and the delay before the drop and pooling.
    RunSeconds(2);
    EXPECT_TRUE(player->hits.empty());
    EXPECT_TRUE(dirt->active);
    EXPECT_EQ(DroppedIDs(), std::vector<int>{301});
    EXPECT_TRUE(InPool(e->gameObject(), ePoolType::Enemey_1));
}

TEST_F(EnemyBurstTest, TheBlastHurtsANeighbouringExploderWhichMayDieBeforeItExplodes) {
    struct Case {
        const char* name;
        float neighbourHP;
        bool survives;
    };
    const Case cases[] = {{"tough neighbour", 12, true}, {"frail neighbour", 5, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Enemy_Burst* first = Exploder(0);
        Enemy_Burst* second = Exploder(1);
        second->maxHP = k.neighbourHP;
        // Init refills health from maxHP; without it the neighbour would keep the health it
        // spawned with.
        second->Init();
        // Out of the first blast's reach, within the second's.
        HitRecorder* witness = Creature({2.2f, 0.6f, 0});
        first->Ignite();
        RunSeconds(1.05);
        ASSERT_FALSE(Shown(first));
        // A creature, not TNT: hurt, not lit.
        EXPECT_FALSE(second->isIgnite);
        // Health stops at zero: the frail neighbour with 5 ends at 0 even when the attack power is
        // larger.
        EXPECT_FLOAT_EQ(second->CurrentHP(), std::max(0.0f, k.neighbourHP - first->attackPower));
        EXPECT_EQ(second->isDead, !k.survives);
        EXPECT_TRUE(witness->hits.empty());

        // Lighting a dead creature must do nothing, so the frail one stays shown and the witness
        // unhurt.
        second->Ignite();
        RunSeconds(1.05);
        EXPECT_EQ(Shown(second), !k.survives);
        EXPECT_EQ(witness->hits.size(), k.survives ? 1u : 0u);
        RunSeconds(1.0);
        EXPECT_TRUE(InPool(first->gameObject(), ePoolType::Enemey_1));
        EXPECT_TRUE(InPool(second->gameObject(), ePoolType::Enemey_1));
        engine::Destroy(witness->gameObject());
    }
}

// Clearing a map recycles its creatures, and a deleted map destroys them, mid-fuse or not.
TEST_F(EnemyBurstTest, AnExploderLeavingTheWorldMidFuseNeverBlowsUp) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "recycled");
        Enemy_Burst* e = Exploder(0);
        // A checked reference, because the object is gone in the destroyed case; the test on it
        // further down limits the pool checks to the recycled one.
        engine::Ref<GameObject> go = e->gameObject();
        e->Ignite();
        RunSeconds(0.5);
        if (destroy) {
            engine::Destroy(go.Get());
        } else {
            e->OnRecycle();
        }
        // Whatever lies where it went: the pool's idle creatures, or the place it left.
        HitRecorder* near = Creature(destroy ? Vector3{0, 0.6f, 0} : go->position());
        // Without gravity the witness stays where the blast would be instead of falling away from
        // it.
        near->body->SetGravityScale(0);
        // Half a second of fuse was left, so a blast that had not been cancelled would have come
        // well within this time.
        RunSeconds(1.5);
        // The pool's parked harm blocks may touch it; the blast never does.
        for (const Hit& h : near->hits) {
            EXPECT_NE(h.value, e->attackPower);
        }
        if (go) {
            EXPECT_FALSE(e->isDead);
            EXPECT_TRUE(InPool(go.Get(), ePoolType::Enemey_1));
            // The recycled creature must be ready for its next use: alive, pooled and with its
            // picture on.
            EXPECT_TRUE(Shown(e));
        }
        engine::Destroy(near->gameObject());
    }
}
