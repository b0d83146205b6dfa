/*
 * Spawns creatures from their templates and checks that parts, layer, health and animation states
 * fit the code that uses them. One test runs over a table of kinds, another follows the animator's
 * State number through its transitions, and the last spoils a creature's state and expects Init to
 * restore it for reuse.
 */
#include "engine/physics/CapsuleCollider2D.hpp"
#include "game/creatures/CreatureFixture.hpp"
#include "game/data/ItemService.hpp"

using engine::GameObject;
using engine::Vector3;

namespace {

class CreatureTemplateTest : public CreatureFixture {};

struct Kind {
    const char* name;
    ePoolType pool;
    const char* layer;
    float maxHP;
};

// Expected values, kept apart from the templates: a changed health, layer or pool there has to be
// changed here too.
const Kind kKinds[] = {
    {"Shambler", ePoolType::Enemey_0, "Monster", 20},
    {"Bloater", ePoolType::Enemey_1, "Monster", 12},
    {"Brute", ePoolType::Enemey_2, "Monster", 40},
    {"Woolly", ePoolType::Neutral_0, "Neutral", 10},
};

}  // namespace

TEST_F(CreatureTemplateTest, EveryCreatureFindsItsPartsAndPlaysEveryState) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // Begins before the spawn, so that messages logged while the creature is built count
        // against the empty log expected at the end.
        engine::LogCapture log;
        auto* c = Spawn<OrganismBase>({0, 5, 0}, k.name, "OrganismBase");
        GameObject* go = c->gameObject();
        EXPECT_EQ(c->poolType, k.pool);
        EXPECT_EQ(go->layer(), engine::Layers::NameToLayer(k.layer));
        EXPECT_FLOAT_EQ(c->CurrentHP(), k.maxHP);
        // Each kind drops by its row of the creature drop table, not by a list of its own.
        EXPECT_TRUE(c->dropItems.empty());
        EXPECT_TRUE(
            Service<ItemService>()->OrganismDropConfigsDIC.contains(static_cast<int>(k.pool)));
        // blockLayer is a bit mask with one bit per layer number, so only the ground bit is
        // compared and other layers may be set.
        EXPECT_EQ(c->blockLayer & (1 << engine::Layers::NameToLayer("Ground")),
                  1 << engine::Layers::NameToLayer("Ground"));

        auto* capsule = go->GetComponent<engine::CapsuleCollider2D>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(c->bodyCollider.Get(), capsule);
        ASSERT_TRUE(c->body);
        EXPECT_FALSE(c->body->isKinematic());
        // The feet stand on the object's position; the centre is half the body higher.
        EXPECT_NEAR(capsule->bounds().min().y, go->position().y, 1e-3f);
        EXPECT_NEAR(c->roleCenterUpOffset.y, capsule->size().y * 0.5f, 1e-3f);

        ASSERT_TRUE(c->root);
        ASSERT_TRUE(c->roleAnimator);
        EXPECT_EQ(c->roleAnimator->gameObject(), c->root->GetChild(0));
        for (const char* state : {"die", "hit", "idle", "ldie", "attack_1"}) {
            c->roleAnimator->Play(state);
            EXPECT_EQ(c->roleAnimator->currentStateName(), state);
        }
        c->roleAnimator->SetInteger("State", 1);
        EXPECT_EQ(c->roleAnimator->GetInteger("State"), 1);
        EXPECT_EQ(log.Entries().size(), 0u);
    }
}

TEST_F(CreatureTemplateTest, StateOneWalksAndStateZeroStands) {
    auto* c = Spawn<OrganismBase>({0, 5, 0}, "Shambler", "OrganismBase");
    c->roleAnimator->Play("idle");
    c->roleAnimator->SetInteger("State", 1);
    Frames(2);
    EXPECT_EQ(c->roleAnimator->currentStateName(), "move");
    // A hit is a passing state: with State still 1 the animator has to find its own way back to
    // walking within a second.
    c->roleAnimator->Play("hit");
    RunSeconds(1);
    EXPECT_EQ(c->roleAnimator->currentStateName(), "move");
    c->roleAnimator->SetInteger("State", 0);
    Frames(2);
    EXPECT_EQ(c->roleAnimator->currentStateName(), "idle");
    // Death has to hold: State is 0 here, which led to idle before, yet after two seconds the
    // animator must not have left it.
    c->roleAnimator->Play("die");
    RunSeconds(2);
    EXPECT_EQ(c->roleAnimator->currentStateName(), "die");
}

TEST_F(CreatureTemplateTest, InitMakesAUsedCreatureNewAgain) {
    auto* c = Spawn({0, 5, 0});
    // Health is lowered before the death, so the full value after Init cannot simply be what was
    // there all along.
    c->AddOnSubHP_OutIsDead(-7);
    c->Dead(1);
    c->gameObject()->SetLocalScale({2, 2, 1});
    c->inputDirction = {1, 0};
    c->desiredJump = true;
    c->desiredRepelled = true;
    c->isFollowing = true;
    c->isRandomMoveing = true;
    c->desiredClimb = true;
    c->body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    c->body->SetVelocity({3, 3});

    c->Init();
    EXPECT_FALSE(c->isDead);
    EXPECT_FLOAT_EQ(c->CurrentHP(), c->maxHP);
    EXPECT_EQ(c->gameObject()->localScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(c->inputDirction, (engine::Vector2{}));
    EXPECT_FALSE(c->desiredJump || c->desiredRepelled || c->isFollowing || c->isRandomMoveing);
    EXPECT_TRUE(c->desiredClimb);  // the player's own reset clears it
    EXPECT_FALSE(c->body->isKinematic());
    EXPECT_EQ(c->body->velocity(), (engine::Vector2{}));
    EXPECT_FALSE(c->hpSpriteRoot->activeSelf());
    // The old death timer went with the old hooks.
    RunSeconds(1.5);
    // The wait of 1.5 is longer than the 1 given to Dead, so a death still pending from before
    // Init would show by now.
    EXPECT_FALSE(c->isDead);
    EXPECT_NE(c->comp, nullptr);
}
