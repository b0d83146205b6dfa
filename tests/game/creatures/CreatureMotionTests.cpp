/*
 * Drives a scripted creature through physics steps and checks the speeds that its ground drive,
 * jumps, climbing and knock-backs produce, as well as its facing and its sense of ground. A test
 * sets a wish, a request or a hit, runs Steps, then reads two records: arrivalVelocities for the
 * speed with which the body enters a movement step, stepVelocities for the speed that step leaves
 * it with. The records grow until cleared, so tests clear them just before the moment that index 0
 * should stand for. Steps last 0.02 s, which turns accelerations and times into the per-step
 * numbers expected here.
 */
#include <cmath>

#include "engine/physics/Physics2D.hpp"
#include "game/creatures/CreatureFixture.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

class CreatureMotionTest : public CreatureFixture {};

// Take-off speed for a given apex, from v² = 2gh. The minus sign turns the downward gravity
// positive; at -30 a height of 12 gives sqrt(720), about 26.83. Gravity has to point down, or the
// root has no real value.
float JumpSpeed(float height) {
    return std::sqrt(-2.0f * engine::Physics2D::gravity().y * height);
}

}  // namespace

TEST_F(CreatureMotionTest, HorizontalSpeedChangesByAtMostTheAccelerationPerStep) {
    Floor(-3, 30);
    ScriptedCreature* c = Spawn({0, 0.5f, 0});
    c->maxAcceleration = 50;  // 1 unit per second per 0.02 s step
    Settle(c);
    c->wish = {4, 0, 0};
    // Drops the steps spent settling, so that index 0 is the first step under the new wish.
    c->stepVelocities.clear();
    Steps(c, 6);
    const float expected[] = {1, 2, 3, 4, 4, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(c->stepVelocities[i].x, expected[i], 0.05f) << "step " << i;
    }
    // A reversal is limited like a start: one step takes the speed from 4 to 3, not straight to
    // -4.
    c->wish = {-4, 0, 0};
    Steps(c, 1);
    EXPECT_NEAR(c->stepVelocities.back().x, 3.0f, 0.05f);
}

TEST_F(CreatureMotionTest, TheDefaultAccelerationReachesRunningSpeedInOneStep) {
    Floor(-3, 30);
    ScriptedCreature* c = Spawn({0, 0.5f, 0});
    Settle(c);
    c->wish = {c->maxRunSpeed, 0, 0};
    c->stepVelocities.clear();
    Steps(c, 1);
    // Pins two defaults at once: a running speed of 4, and an acceleration of at least 4 / 0.02 =
    // 200, without which one step could not get there from rest.
    EXPECT_NEAR(c->stepVelocities[0].x, 4.0f, 1e-3f);
}

TEST_F(CreatureMotionTest, AGroundedJumpAddsTheSpeedThatReachesTheJumpHeight) {
    Floor(-3, 3);
    ScriptedCreature* c = Spawn({0, 0.5f, 0});
    c->jumpHeight = 12.0f;
    Settle(c);
    // Guards the numbers below: with weaker gravity the take-off speed would fall under 26.8 and
    // the test stops here.
    ASSERT_GT(JumpSpeed(12), 26.8f);  // our gravity is -30
    float startY = c->gameObject()->position().y;
    c->desiredJump = true;
    c->stepVelocities.clear();
    Steps(c, 1);
    EXPECT_NEAR(c->stepVelocities[0].y, JumpSpeed(12), 0.1f);
    EXPECT_FALSE(c->desiredJump);
    float apex = startY;
    // The rise takes 26.83 / 30, about 0.9 s or 45 steps, so 80 steps surely include the apex. At
    // take-off one step covers about 0.54 units, hence the wide tolerance of 0.6 on the height.
    for (int i = 0; i < 80; ++i) {
        Steps(c, 1);
        apex = std::max(apex, c->gameObject()->position().y);
    }
    EXPECT_NEAR(apex - startY, 12.0f, 0.6f);
}

// Two ways to refuse a jump: no ground underneath, or a body on the ground that already moves
// upwards. In both the request must be cleared by the step that refuses it.
TEST_F(CreatureMotionTest, AJumpThatCannotBeServedIsDropped) {
    Floor(-3, 3);
    struct Case {
        const char* name;
        Vector3 start;
        Vector2 push;  // body velocity set before the request
    };
    const Case cases[] = {
        {"airborne", {0, 6, 0}, {0, 0}},
        {"rising faster than 0.1", {0, 0.5f, 0}, {0, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedCreature* c = Spawn(k.start);
        // Only the creature that starts on the floor is settled; the other has to be still in the
        // air when the request comes, so it gets just two steps of falling.
        if (k.start.y < 1) {
            Settle(c);
        } else {
            Steps(c, 2);
        }
        c->body->SetVelocity(k.push);
        c->desiredJump = true;
        c->stepVelocities.clear();
        Steps(c, 1);
        // A served jump would leave far more than the pushed speed; the margin of 0.5 leaves room
        // for small contact effects only.
        EXPECT_LT(c->stepVelocities[0].y, k.push.y + 0.5f);
        EXPECT_FALSE(c->desiredJump);
        // Forgotten, not kept for the landing.
        Steps(c, 60);
        // The record still includes the refused step, so the limit of 5 has to lie above the push
        // of 3 as well as below a take-off.
        for (Vector2 v : c->stepVelocities) {
            EXPECT_LT(v.y, 5.0f);
        }
        engine::Destroy(c->gameObject());
    }
}

// The first case is the one that jumps; the others each change one condition of it: no walking
// speed, a trigger instead of a solid block, or a creature that is not an AI. Nobody sets
// desiredJump here, so a jump can only come from the creature's own decision.
TEST_F(CreatureMotionTest, AWalkingAICreatureJumpsAtABlockAndOthersDoNot) {
    struct Case {
        const char* name;
        float wishX;
        bool trigger;
        bool isAI;
        bool jumps;
    };
    const Case cases[] = {
        {"walking into a block", 2, false, true, true},
        {"standing before a block", 0, false, true, false},
        {"walking into a trigger", 2, true, true, false},
        {"the player walking into a block", 2, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<engine::GameObject*> blocks;
        for (int x = -3; x <= 8; ++x) {
            blocks.push_back(Block(static_cast<float>(x), 0));
        }
        // A wall two blocks high in front of the body centre.
        blocks.push_back(Block(2, 1, k.trigger));
        blocks.push_back(Block(2, 2, k.trigger));
        ScriptedCreature* c = Spawn({0.5f, 0.5f, 0});
        c->jumpHeight = 12.0f;  // a jump far higher than the wall, unmistakable below
        c->isAI = k.isAI;
        // The input is the same in all cases, so the standing creature faces the wall too and
        // differs only in its wish.
        c->input = {1, 0};
        Settle(c);
        c->wish = {k.wishX, 0, 0};
        float maxY = 0;
        for (int i = 0; i < 150; ++i) {
            Steps(c, 1);
            maxY = std::max(maxY, c->gameObject()->position().y);
        }
        // The wall's top is at 2.5, so even standing on it stays below the limit of 3, while a
        // jump of 12 from 0.5 goes far beyond.
        EXPECT_EQ(maxY > 3.0f, k.jumps) << "highest " << maxY;
        engine::Destroy(c->gameObject());
        for (engine::GameObject* b : blocks) {
            engine::Destroy(b);
        }
        Frames(1);
    }
}

// With the climb on, an upward wish is approached by at most maxRunSpeed per step: 0, 1, 2, 3,
// then held at 3. A downward wish is not driven, and without the climb an upward wish has no
// effect either.
TEST_F(CreatureMotionTest, ClimbingDrivesTheVerticalSpeedOnlyUpwards) {
    ScriptedCreature* c = Spawn({0, 5, 0});
    // Without gravity the expected speeds are exact multiples of the limit; it is switched on
    // again below, where falling is what gets measured.
    c->body->SetGravityScale(0);
    c->desiredClimb = true;
    c->maxRunSpeed = 1;  // the per-step limit while climbing
    c->wish = {0, 3, 0};
    Steps(c, 4);
    EXPECT_NEAR(c->stepVelocities[0].y, 1.0f, 1e-3f);
    EXPECT_NEAR(c->stepVelocities[1].y, 2.0f, 1e-3f);
    EXPECT_NEAR(c->stepVelocities[3].y, 3.0f, 1e-3f);

    c->wish = {0, -3, 0};
    c->body->SetGravityScale(1);
    c->stepVelocities.clear();
    Steps(c, 2);
    // Left to gravity: 0.6 units per second slower each step.
    EXPECT_NEAR(c->stepVelocities[1].y - c->stepVelocities[0].y, -0.6f, 0.05f);

    c->desiredClimb = false;
    c->wish = {0, 3, 0};
    c->stepVelocities.clear();
    Steps(c, 2);
    // Gravity still wins: an upward wish alone must not hold or lift a creature that is not
    // climbing.
    EXPECT_LT(c->stepVelocities[1].y, c->stepVelocities[0].y);
}

// The push points away from the hit and has the size of the repel power, however far off the
// source is: from 1 unit left it is +20, from 3 units right -20. A hit from straight above has no
// horizontal part.
TEST_F(CreatureMotionTest, AKnockBackAddsItsHorizontalPartForOneStep) {
    struct Case {
        const char* name;
        Vector3 from;  // relative to the creature
        float added;
    };
    const Case cases[] = {
        {"from the left", {-1, 0, 0}, 20},
        {"from the right", {3, 0, 0}, -20},
        {"from straight above", {0, 2, 0}, 0},
    };
    Floor(-6, 6);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedCreature* c = Spawn({0, 0.5f, 0});
        c->maxAcceleration = 100;  // 2 units per second per step, to watch it fade
        c->knockBackDistance = 0;  // the drive takes over at once
        Settle(c);
        c->OnDamage(5, c->gameObject()->position() + k.from, 20);
        EXPECT_FLOAT_EQ(c->CurrentHP(), c->maxHP);  // the base reaction leaves health alone
        c->stepVelocities.clear();
        // The first step shows the whole push, the second the drive pulling back towards a wish of
        // zero, from 20 to about 18.
        Steps(c, 2);
        EXPECT_NEAR(c->stepVelocities[0].x, k.added, 0.05f);
        EXPECT_FALSE(c->desiredRepelled);
        if (k.added != 0) {
            // The drive takes it back by at most 2 per step.
            EXPECT_NEAR(std::fabs(c->stepVelocities[1].x), std::fabs(k.added) - 2, 0.3f);
        }
        engine::Destroy(c->gameObject());
        Frames(1);
    }
}

// The push is added to the speed the creature already has, and that sum is held until the distance
// is used up. Walking at -2 and hit with 6, it moves at 4: 1.1 / (6 * 0.02) is 9.2, so ten steps,
// after which the wish of 2 takes over.
TEST_F(CreatureMotionTest, AKnockBackCarriesTheCreatureItsDistanceBeforeItsWishReturns) {
    Floor(-6, 6);
    struct Case {
        const char* name;
        Vector3 from;  // relative to the creature
        int carriedSteps;
    };
    // 1.1 units at 6 units a second is ten steps; a hit from nearly above pushes a little,
    // for a moment only.
    const Case cases[] = {{"from the left", {-1, 0, 0}, 10},
                          {"from nearly above", {-0.01f, 1, 0}, 13}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedCreature* c = Spawn({0, 0.5f, 0});
        c->knockBackDistance = 1.1f;
        Settle(c);
        // Walking left into the hit: the knock-back wins for a while all the same.
        c->wish = {-2, 0, 0};
        Steps(c, 5);
        float x0 = c->gameObject()->position().x;
        c->OnDamage(5, c->gameObject()->position() + k.from, 6);
        const float kick = c->desiredRepelledDirction.x;
        c->stepVelocities.clear();
        Steps(c, 1);
        // Meanwhile it wants to go the other way.
        c->wish = {2, 0, 0};
        Steps(c, 15);
        // Step 0 is the hit itself, so the carried steps run up to and including index
        // carriedSteps. From step 1 on the wish is 2, which an unblocked drive would reach at
        // once.
        for (int i = 0; i <= k.carriedSteps; ++i) {
            EXPECT_NEAR(c->stepVelocities[static_cast<size_t>(i)].x, kick - 2.0f, 0.5f)
                << "step " << i;
        }
        EXPECT_NEAR(c->stepVelocities[static_cast<size_t>(k.carriedSteps) + 1].x, 2.0f, 0.05f)
            << "then the wish is back";
        // The hit from nearly above gives only a tiny sideways push, so it is not asked to move
        // the creature visibly.
        if (kick > 5) {
            EXPECT_GT(c->gameObject()->position().x - x0, 0.7f) << "a knock-back one can see";
        }
        engine::Destroy(c->gameObject());
        Frames(1);
    }
}

// The grace time counts in movement steps: 0.1 s is five of 0.02 s, so a request on airborne step
// 5 still jumps and one on step 6 does not. With a time of 0 the second step is already too late.
TEST_F(CreatureMotionTest, AJumpAskedForJustAfterTheFeetLeftTheGroundStillJumps) {
    struct Case {
        float coyoteTime;
        int airborneStep;  // the request meets the n-th movement step without ground
        bool jumps;
    };
    const Case cases[] = {
        {0.1f, 2, true}, {0.1f, 5, true}, {0.1f, 6, false}, {0.1f, 9, false}, {0.0f, 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "coyote " << k.coyoteTime << " s, airborne step " << k.airborneStep);
        engine::GameObject* ledge = Block(0, 0);
        ScriptedCreature* c = Spawn({0, 0.5f, 0});
        c->coyoteTime = k.coyoteTime;
        Settle(c);
        engine::Destroy(ledge);
        // The first movement step that finds the body falling is airborne step 1.
        c->arrivalVelocities.clear();
        while (c->arrivalVelocities.empty() || c->arrivalVelocities.back().y > -0.05f) {
            Steps(c, 1);
        }
        // The loop above ends with airborne step 1 done. Running n - 2 more leaves step n as the
        // next one, the step that meets the request; this needs n to be at least 2.
        Steps(c, k.airborneStep - 2);
        c->desiredJump = true;
        c->stepVelocities.clear();
        Steps(c, 1);
        if (k.jumps) {
            // Taken off from level: as high as a jump from the ground.
            EXPECT_NEAR(c->stepVelocities[0].y, JumpSpeed(c->jumpHeight), 0.05f);
        } else {
            EXPECT_LT(c->stepVelocities[0].y, 0.0f);
        }
        engine::Destroy(c->gameObject());
        Frames(1);
    }
}

TEST_F(CreatureMotionTest, AJumpAskedForJustBeforeLandingJumpsOnLanding) {
    Floor(-6, 6);
    const Vector3 drop{0, 4, 0};
    // The step on which a creature dropped from there lands: its body arrives stopped.
    auto landingStep = [](const ScriptedCreature* c) -> int {
        bool fell = false;
        for (size_t i = 0; i < c->arrivalVelocities.size(); ++i) {
            fell = fell || c->arrivalVelocities[i].y < -1.0f;
            if (fell && c->arrivalVelocities[i].y > -0.5f) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // A probe without a request measures the landing step, from which the cases count back.
    ScriptedCreature* probe = Spawn(drop);
    Steps(probe, 60);
    const int landing = landingStep(probe);
    ASSERT_GT(landing, 10);
    engine::Destroy(probe->gameObject());
    Frames(1);

    struct Case {
        float bufferTime;
        int early;  // steps before the landing step that the request comes
        bool jumps;
    };
    const Case cases[] = {
        {0.1f, 0, true}, {0.1f, 3, true}, {0.1f, 5, true}, {0.1f, 7, false}, {0.0f, 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "buffer " << k.bufferTime << " s, " << k.early << " steps early");
        ScriptedCreature* c = Spawn(drop);
        c->jumpBufferTime = k.bufferTime;
        // Indices start at 0, so after this many steps the next one is exactly `early` steps
        // before the landing. With 0.1 s a request five steps early survives and one seven steps
        // early has expired.
        Steps(c, landing - k.early);
        c->desiredJump = true;
        Steps(c, k.early + 2);
        ASSERT_EQ(landingStep(c), landing) << "lands as the probe did";
        const float atLanding = c->stepVelocities[static_cast<size_t>(landing)].y;
        if (k.jumps) {
            EXPECT_NEAR(atLanding, JumpSpeed(c->jumpHeight), 0.3f);
        } else {
            EXPECT_LT(atLanding, 1.0f);
            Steps(c, 30);
            for (Vector2 v : c->stepVelocities) {
                EXPECT_LT(v.y, 5.0f) << "forgotten, not kept for later";
            }
        }
        engine::Destroy(c->gameObject());
        Frames(1);
    }
}

TEST_F(CreatureMotionTest, NoKnockBackWithoutRepelPower) {
    ScriptedCreature* c = Spawn({0, 5, 0});
    c->OnDamage(5, {-1, 5, 0}, 0);
    EXPECT_FALSE(c->desiredRepelled);
}

TEST_F(CreatureMotionTest, FacingFollowsTheInputByMirroringRoot) {
    Floor(-3, 3);
    ScriptedCreature* c = Spawn({0, 0.5f, 0});
    engine::GameObject* root = c->gameObject()->Find("Root");
    ASSERT_EQ(c->root.Get(), root);
    EXPECT_EQ(c->GetDirction(), (Vector3{1, 0, 0}));

    c->input = {-1, 0};
    Steps(c, 1);
    EXPECT_FLOAT_EQ(root->localScale().x, -1.0f);
    EXPECT_EQ(c->GetDirction(), (Vector3{-1, 0, 0}));
    // The body's collider is not mirrored with the picture.
    EXPECT_GT(c->gameObject()->localScale().x, 0.0f);

    c->input = {0, 0};
    Steps(c, 3);
    EXPECT_FLOAT_EQ(root->localScale().x, -1.0f);

    c->ReSetRootDirction();
    EXPECT_FLOAT_EQ(root->localScale().x, 1.0f);

    // A root scaled to zero width faces nowhere, so the direction is the zero vector rather than
    // left or right.
    root->SetLocalScale({0, 1, 1});
    EXPECT_EQ(c->GetDirction(), (Vector3{}));
}

TEST_F(CreatureMotionTest, OnlyFloorNormalsCountAsGround) {
    ScriptedCreature* c = Spawn({0, 5, 0});
    struct Case {
        Vector2 normal;
        bool ground;
    };
    // The limit lies between the two slanted normals: about 25 degrees from upright still counts
    // as ground, 30 degrees does not. Walls and ceilings are refused.
    const Case cases[] = {
        {{0, 1}, true},           {{1, 0}, false},         {{-1, 0}, false},
        {{0.42f, 0.9075f}, true}, {{0.5f, 0.866f}, false}, {{0, -1}, false},
    };
    for (const Case& k : cases) {
        // Cleared before each contact, so a floor accepted earlier cannot pass for the next
        // normal.
        c->onGround = false;
        engine::Collision2D hit;
        hit.contacts.push_back({{0, 4.5f}, k.normal, 0});
        c->OnCollisionStay2D(hit);
        EXPECT_EQ(c->onGround, k.ground) << k.normal.x << ", " << k.normal.y;
    }
}

TEST_F(CreatureMotionTest, StandingOnBlocksIsGroundAndAWallIsNot) {
    // A wall to the right, no floor: sliding down it is never ground.
    for (int y = -2; y <= 8; ++y) {
        Block(1, static_cast<float>(y));
    }
    Floor(-6, 0);
    ScriptedCreature* c = Spawn({0.2f, 6, 0});
    c->wish = {3, 0, 0};
    int groundedAbove = 0;
    for (int i = 0; i < 60; ++i) {
        bool above = c->gameObject()->position().y > 1.0f;
        Steps(c, 1);
        groundedAbove += above && c->onGround;
    }
    // onGround is cleared by each step, so watch it through the contacts' own evaluation.
    int touches = 0;
    // The callback refers to locals of this test, so it may only run while they are in scope.
    c->onCollisionStay = [&](const engine::Collision2D&) {
        ++touches;
        if (c->gameObject()->position().y > 1.0f) {
            groundedAbove += c->onGround;
        }
    };
    Steps(c, 20);
    EXPECT_EQ(groundedAbove, 0);
    EXPECT_GT(touches, 0);
    EXPECT_TRUE(c->onGround || c->gameObject()->position().y < 1.0f);
}

TEST_F(CreatureMotionTest, ACreatureWalksAcrossTwentyBlocksWithoutStopping) {
    for (const char* kind : {"Shambler", "Bloater", "Brute", "Woolly"}) {
        SCOPED_TRACE(kind);
        std::vector<engine::GameObject*> blocks;
        for (int x = -2; x <= 22; ++x) {
            blocks.push_back(Block(static_cast<float>(x), 0));
        }
        ScriptedCreature* c = Spawn({0, 0.5f, 0}, kind);
        Settle(c);
        c->wish = {c->maxWalkSpped, 0, 0};
        c->input = {1, 0};
        Steps(c, 2);
        c->arrivalVelocities.clear();
        // The cap of 1000 steps ends the loop for a creature that gets stuck; the position check
        // below then reports it.
        while (c->gameObject()->position().x < 20.0f && c->arrivalVelocities.size() < 1000) {
            Steps(c, 1);
        }
        EXPECT_GE(c->gameObject()->position().x, 20.0f);
        // Never caught on a seam: a box corner would stop it dead; the round feet lose at most
        // a nudge that the drive gives back in the same step.
        for (size_t i = 0; i < c->arrivalVelocities.size(); ++i) {
            ASSERT_GT(c->arrivalVelocities[i].x, 0.8f * c->maxWalkSpped) << "step " << i;
        }
        // Allows 5 % over the ideal time: at a walking speed of 2, 20 / 2 / 0.02 is 500 steps, so
        // fewer than 525 are accepted.
        EXPECT_LT(c->arrivalVelocities.size(), 20.0f / c->maxWalkSpped / 0.02f * 1.05f);
        EXPECT_NEAR(c->gameObject()->position().y, 0.5f, 0.05f);
        engine::Destroy(c->gameObject());
        for (engine::GameObject* b : blocks) {
            engine::Destroy(b);
        }
        Frames(1);
    }
}
