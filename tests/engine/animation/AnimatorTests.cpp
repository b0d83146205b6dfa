/*
 * Drives a small rig through a state machine read from JSON and checks which state, picture and
 * pose it shows after a number of 1/60 s frames. A controller holds states, integer parameters and
 * transitions; the animator applies the current state's tracks to the child objects of the same
 * names and moves on when a transition's conditions hold. Tests steer it by setting parameters or
 * by calling Play, then run frames, since a parameter takes effect on the next update and Play at
 * once. Elapsed time in the state, multiplied by its frame rate, selects the picture.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "support/EngineFixture.hpp"

using engine::Animator;
using engine::AnimatorController;
using engine::GameObject;
using engine::Json;
using engine::LogCapture;
using engine::SpriteRenderer;
using engine::Vector3;

namespace {

// Four pictures a second: at 1/60 s frames a picture lasts 15 frames, and the checks below look
// in the middle of a picture, never at its edge.
const char* kRig = R"({
  "defaultState": "idle",
  "parameters": {"State": 0, "Mood": 2},
  "states": {
    "idle": {"frameRate": 4, "loop": true,
             "tracks": {"body": {"sprites": ["idle0", "idle1"]},
                        "sword": {"positions": [[0.3, 0.9], [0.3, 0.8]], "rotations": [0, 10]}}},
    "move": {"frameRate": 4, "tracks": {"body": {"sprites": ["move0", "move1", "move2"]}}},
    "attack": {"frameRate": 4, "loop": false,
               "tracks": {"body": {"sprites": ["atk0", "atk1"]}, "sword": {"rotations": [0, -90]}}},
    "sulk": {"frameRate": 4, "tracks": {"body": {"sprites": ["sulk0"]}}}
  },
  "transitions": [
    {"from": "idle", "to": "move", "when": [["State", "==", 1]]},
    {"from": "move", "to": "idle", "when": [["State", "==", 0]]},
    {"from": "attack", "to": "idle", "atEnd": true, "when": [["State", "==", 0]]},
    {"from": "attack", "to": "move", "atEnd": true, "when": [["State", "==", 1]]},
    {"from": "any", "to": "sulk", "when": [["Mood", "<", 0]]}
  ]
})";

}  // namespace

// A figure with a body and a sword, both drawn by sprite renderers.
class AnimatorTest : public EngineFixture {
  protected:
    // The children exist before the controller is set, because its tracks find their objects by
    // the names body and sword. Mood starts at 2, which keeps the transition from any state to
    // sulk closed until a test lowers it.
    void SetUp() override {
        EngineFixture::SetUp();
        rig = engine::CreateGameObject("Hero");
        body = rig->CreateChild("body")->AddComponent<SpriteRenderer>();
        sword = rig->CreateChild("sword");
        sword->AddComponent<SpriteRenderer>()->SetSprite("blade");
        animator = rig->AddComponent<Animator>();
        animator->SetController(AnimatorController::FromJson(Json::parse(kRig), "test rig"));
    }
    const std::string& bodySprite() const { return body->sprite; }

    GameObject* rig = nullptr;
    SpriteRenderer* body = nullptr;
    GameObject* sword = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TheDefaultStateAnimatesEveryPartOfTheRigAndLoops) {
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_EQ(bodySprite(), "idle0");
    EXPECT_EQ(sword->localPosition(), (Vector3{0.3f, 0.9f, 0.0f}));
    // 22 frames are 0.37 s; at four pictures a second that is 1.47, so the second picture shows.
    // After 15 more, 0.62 s gives 2.47, which wraps to the first of the two.
    Frames(22);
    EXPECT_EQ(bodySprite(), "idle1");
    EXPECT_EQ(sword->localPosition(), (Vector3{0.3f, 0.8f, 0.0f}));
    EXPECT_FLOAT_EQ(sword->localRotation(), 10.0f);
    // The sword's picture belongs to the game (it shows the weapon held), not to the rig.
    EXPECT_EQ(sword->GetComponent<SpriteRenderer>()->sprite, "blade");
    Frames(15);
    EXPECT_EQ(bodySprite(), "idle0");
    EXPECT_EQ(animator->currentFrame(), 0);
    EXPECT_FALSE(animator->IsStateFinished());
}

TEST_F(AnimatorTest, TheStateParameterMovesBetweenIdleAndMove) {
    animator->SetInteger("State", 1);
    EXPECT_EQ(animator->GetInteger("State"), 1);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "move");
    EXPECT_EQ(bodySprite(), "move0");
    Frames(30);
    EXPECT_EQ(bodySprite(), "move2");
    animator->SetInteger("State", 0);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_EQ(bodySprite(), "idle0");

    // A transition from any state does not restart the state it leads to.
    animator->SetInteger("Mood", -1);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "sulk");
    Frames(10);
    // The condition on Mood still holds on each of these ten frames. If the transition fired again
    // it would set the time back, and it would never reach 10/60 s.
    EXPECT_NEAR(animator->stateTime(), 10.0f / 60.0f, 1e-4f);
}

// Each row reads as parameter, operator, value: {">", 3, 4, true} means that a parameter of 4
// passes "> 3" and leads from a to b.
TEST_F(AnimatorTest, ConditionOperatorsCompareTheParameterWithTheirValue) {
    struct Case {
        const char* op;
        int value;
        int parameter;
        bool fires;
    };
    const Case cases[] = {
        {"==", 3, 3, true}, {"==", 3, 4, false}, {"!=", 3, 4, true}, {"!=", 3, 3, false},
        {">", 3, 4, true},  {">", 3, 3, false},  {"<", 3, 2, true},  {"<", 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.value) + " with " +
                     std::to_string(c.parameter));
        Json doc = {
            {"parameters", {{"P", 0}}},
            {"states", {{"a", {{"frames", {"a0"}}}}, {"b", {{"frames", {"b0"}}}}}},
            {"transitions", {{{"from", "a"}, {"to", "b"}, {"when", {{"P", c.op, c.value}}}}}}};
        // A new controller also starts the animator afresh. The first row ends in b, and the
        // second, which must not fire, expects to be in a.
        animator->SetController(AnimatorController::FromJson(doc, "operators"));
        // Has to come before the frame: P starts at 0, which would already satisfy "!= 3" and "<
        // 3".
        animator->SetInteger("P", c.parameter);
        Frames(1);
        EXPECT_EQ(animator->currentStateName(), c.fires ? "b" : "a");
    }
}

TEST_F(AnimatorTest, PlayRestartsAStateAndAOneShotStateHoldsItsLastFrame) {
    animator->SetInteger("State", 5);  // no way out of "attack"
    animator->Play("attack");
    EXPECT_EQ(bodySprite(), "atk0");
    Frames(22);
    EXPECT_EQ(bodySprite(), "atk1");
    EXPECT_FLOAT_EQ(sword->localRotation(), -90.0f);
    // Unlike a transition into the state already running, an explicit Play goes back to the first
    // frame and its pose.
    animator->Play("attack");
    EXPECT_EQ(bodySprite(), "atk0");
    EXPECT_FLOAT_EQ(sword->localRotation(), 0.0f);
    // 1.5 s is well past the 0.5 s that attack's two pictures last. With State at 5 no exit
    // matches, so it stays finished on its last picture.
    Frames(90);
    EXPECT_EQ(animator->currentStateName(), "attack");
    EXPECT_TRUE(animator->IsStateFinished());
    EXPECT_EQ(bodySprite(), "atk1");
    EXPECT_EQ(animator->currentFrame(), 1);

    // Once finished, the parameter picks the way out.
    animator->SetInteger("State", 1);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "move");

    // An attack that has not finished is not cut short.
    animator->Play("attack");
    // State is already 1, but the way to move is marked atEnd. 10 frames are 0.17 s of the 0.5 s
    // attack, so it holds; at 40 frames, 0.67 s, it has let go.
    Frames(10);
    EXPECT_EQ(animator->currentStateName(), "attack");
    Frames(30);
    EXPECT_EQ(animator->currentStateName(), "move");
}

TEST_F(AnimatorTest, UnknownNamesAreReportedAndChangeNothing) {
    LogCapture log;
    animator->Play("dance");
    animator->SetInteger("Colour", 3);
    EXPECT_EQ(animator->currentStateName(), "idle");
    // Reading a parameter that does not exist gives 0, so the rejected 3 was not kept under the
    // new name.
    EXPECT_EQ(animator->GetInteger("Colour"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No such animation state: dance"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No such animation parameter: Colour"));
}

TEST_F(AnimatorTest, SpeedZeroAndTimeScaleZeroFreezeTheRigUntilResumed) {
    Frames(7);
    animator->speed = 0.0f;
    // This would lead from idle to move on the next update. At speed 0 the transitions stand still
    // along with the pictures.
    animator->SetInteger("State", 1);
    Frames(60);
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_EQ(bodySprite(), "idle0");
    EXPECT_NEAR(animator->stateTime(), 7.0f / 60.0f, 1e-4f);

    animator->speed = 1.0f;
    // Put back before time runs again, or the first frame would leave idle and the resumed time
    // could not be checked.
    animator->SetInteger("State", 0);
    Frames(15);  // resumes where it stood: 22 frames of idle in all
    EXPECT_EQ(bodySprite(), "idle1");

    eng->SetTimeScale(0.0f);
    Frames(60);
    EXPECT_EQ(bodySprite(), "idle1");
    eng->SetTimeScale(1.0f);
    // Idle has now run 37 frames, 0.62 s, and has wrapped to its first picture. The 60 frames at
    // time scale 0 did not count.
    Frames(15);
    EXPECT_EQ(bodySprite(), "idle0");

    // Double speed shows pictures twice as fast.
    animator->Play("move");
    animator->speed = 2.0f;
    // Set before any frame runs, because State is 0 here and would send move straight back to
    // idle.
    animator->SetInteger("State", 1);
    Frames(11);  // 0.18 s of game time, 0.37 s of animation
    EXPECT_EQ(bodySprite(), "move1");
}

TEST_F(AnimatorTest, BrokenControllerPartsAreReportedAndLeftOut) {
    LogCapture log;
    Json doc = Json::parse(R"({
      "defaultState": "nowhere",
      "parameters": {"P": 0},
      "states": {"a": {"frames": ["a0"]}, "b": {"tracks": {"missing": {"sprites": ["x"]}}}},
      "transitions": [
        {"from": "a", "to": "ghost", "when": [["P", "==", 0]]},
        {"from": "a", "to": "b", "when": [["P", "~", 0]]},
        {"from": "a", "to": "b", "when": [["P", ">=", 0]]}
      ]})");
    // The three transitions fail for separate reasons: a target state that does not exist, the
    // operator "~", and ">=", which is not among the operators accepted. Each is dropped with its
    // own message, and the missing default state falls back to a.
    auto data = AnimatorController::FromJson(doc, "broken");
    EXPECT_TRUE(data->transitions().empty());
    EXPECT_EQ(data->defaultState()->name, "a");
    EXPECT_EQ(log.Count("Animation transition invalid: broken"), 3u);
    EXPECT_TRUE(
        log.Contains("Animation controller's default state does not exist: broken nowhere"));

    animator->SetController(data);
    Frames(1);
    EXPECT_EQ(animator->currentStateName(), "a");
    animator->Play("b");
    // FromJson sees no rig, so a track without an object can be noticed only once the controller
    // is on an animator. The state itself still plays.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Animation track finds no object: missing"));
    Frames(3);
    EXPECT_EQ(animator->currentStateName(), "b");
}
