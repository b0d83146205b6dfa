/*
 * Runs neutral creatures from the pool through wandering, dying and falling out of the world. They
 * share the fixture's blows, drops and pool checks with the hostile tests, but here a player close
 * by must change nothing. The last test swaps in a counting map manager to see whether a removal
 * triggers the check for a won level.
 */
#include "game/creatures/EnemyFixture.hpp"
#include "game/creatures/NeutralOrganism.hpp"

using engine::GameObject;
using engine::Vector3;

namespace {

class NeutralTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        Floor(-25, 25);
    }
    NeutralOrganism* Woolly(Vector3 at) {
        return FromPool<NeutralOrganism>(ePoolType::Neutral_0, at);
    }
};

}  // namespace

TEST_F(NeutralTest, ItOnlyWandersAtWalkingPaceEvenBesideThePlayer) {
    RecordingPlayer* player = MakePlayer({0.5f, 0.6f, 0});
    NeutralOrganism* n = Woolly({0, 0.6f, 0});
    EXPECT_EQ(n->gameObject()->parent(), map->neutralRoot.Get());
    EXPECT_EQ(State(n), "idle");
    EXPECT_FALSE(n->body->isKinematic());
    float walked = 0.0f;
    float fastest = 0.0f;
    bool movingShown = false;
    for (int frame = 0; frame < 10 * 60; ++frame) {
        Frames(1);
        walked = std::max(walked, std::fabs(n->gameObject()->position().x));
        fastest = std::max(fastest, Speed(n));
        // Both must hold in the same frame: input to move and the animator's State at 1. One such
        // frame in the ten seconds is enough.
        movingShown |= n->inputDirction.x != 0 && n->roleAnimator->GetInteger("State") == 1;
        EXPECT_FALSE(n->isFollowing);
    }
    EXPECT_GT(walked, 0.5f);
    EXPECT_LE(fastest, n->maxWalkSpped + 0.01f);
    EXPECT_TRUE(movingShown);
    EXPECT_TRUE(player->hits.empty());
}

TEST_F(NeutralTest, KilledItDropsItsLootOnceAndAHitOnTheDeadDoesNothing) {
    NeutralOrganism* n = Woolly({0, 0.6f, 0});
    // A count of 2 appears as two separate entries of 307 in the dropped list, not as one stack.
    SureDrop(n, 307, 2);
    n->OnDamage(3, {1, 0.6f, 0}, 20);
    EXPECT_FLOAT_EQ(n->CurrentHP(), n->maxHP - 3);
    EXPECT_EQ(State(n), "hit");
    EXPECT_NEAR(n->desiredRepelledDirction.x, -20.0f, 0.01f);
    Frames(1);

    // Two hits in one frame, the first fatal: the second is not even a knock-back.
    n->OnDamage(100, {-1, 0.6f, 0}, 20);
    Vector3 knock = n->desiredRepelledDirction;
    // Comes from the other side and with more force, so had it been accepted, the stored +20 would
    // have turned into -50.
    n->OnDamage(100, {1, 0.6f, 0}, 50);
    EXPECT_EQ(n->desiredRepelledDirction, knock);
    EXPECT_TRUE(n->isDead);
    EXPECT_EQ(State(n), "die");
    RunSeconds(1.1);
    EXPECT_EQ(DroppedIDs(), (std::vector<int>{307, 307}));
    EXPECT_TRUE(InPool(n->gameObject(), ePoolType::Neutral_0));
    RunSeconds(1);
    EXPECT_EQ(DroppedIDs().size(), 2u);
}

TEST_F(NeutralTest, BelowTheLevelItIsRemovedWithoutADropButTheSandboxKeepsIt) {
    for (bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "sandbox" : "level");
        Service<GameService>()->GameProcessing(sandbox);
        // Past the floor's end at 25 and far below it, so nothing can catch the creature.
        NeutralOrganism* n = Woolly({30, -16, 0});
        SureDrop(n, 307);
        auto* counting = scene().CreateGameObject("Map")->AddComponent<CountingMapManager>();
        n->mapManager = counting;
        // Reads as null once the object is destroyed, which a plain pointer could not tell.
        engine::Ref<GameObject> go = n->gameObject();
        Frames(1);
        EXPECT_EQ(go.Get() == nullptr, !sandbox);
        // Longer than the 1.1 seconds in which a normal death has dropped its loot, so a late drop
        // would be seen.
        RunSeconds(1.5);
        EXPECT_TRUE(DroppedIDs().empty());
        // Gone from a level, it asks whether the level is won.
        EXPECT_EQ(counting->checks, sandbox ? 0 : 1);
        // Only the sandbox pass gets here with a live creature, which is recycled before the next
        // use of the fixture.
        if (go) {
            n->OnRecycle();
        }
        engine::Destroy(counting->gameObject());
    }
}
