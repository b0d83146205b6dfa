/*
 * Plays keyframed clips on one object built from JSON and checks the pose after a counted number
 * of 1/60 s frames. The clip drives position, scale and alpha together, and the fixture starts
 * each test with the looping ClickFinger already running through playAutomatically. The tests then
 * let it run, replace it through Play, stop it or hold the game's time. Expected values come from
 * linear interpolation between the two keys around the clip's current time.
 */
#include <gtest/gtest.h>

#include "engine/EngineComponents.hpp"
#include "engine/animation/Animation.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/Image.hpp"
#include "support/EngineFixture.hpp"

using engine::Animation;
using engine::GameObject;
using engine::Json;
using engine::Vector3;

namespace {

// Tapping: down and back up over 0.6 s, shrinking and fading a little at the bottom.
const char* kFinger = R"({
  "name": "Finger",
  "position": [0, 0, 3],
  "components": [
    {"type": "SpriteRenderer", "sprite": "finger"},
    {"type": "Animation", "playAutomatically": "ClickFinger",
     "clips": {
       "ClickFinger": {"loop": true,
                       "position": [[0, 0, 0], [0.3, 0, -12], [0.6, 0, 0]],
                       "scale": [[0, 1], [0.3, 0.5], [0.6, 1]],
                       "alpha": [[0, 1], [0.3, 0.5], [0.6, 1]]},
       "SliderFinger": {"position": [[0, 0, 0], [1.5, 60, 0]], "scale": [[0, 2, 1]]}
     }}
  ]
})";

}  // namespace

class AnimationClipTest : public EngineFixture {
  protected:
    // The component types are registered before the document is instantiated, since the JSON names
    // them as text. The Image is added after the Animation, so the fade must also reach a
    // component that joins later.
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterEngineComponents();
        finger = scene().InstantiateDocument(Json::parse(kFinger));
        anim = finger->GetComponent<Animation>();
        label = finger->AddComponent<engine::Image>();
    }
    GameObject* finger = nullptr;
    Animation* anim = nullptr;
    engine::Image* label = nullptr;  // a UI picture fades with the clip
};

TEST_F(AnimationClipTest, ALoopingClipInterpolatesItsKeysAndWraps) {
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsPlaying("ClickFinger"));
    Frames(9);  // 0.15 s: half way down
    // 0.15 s is half way between the keys at 0 and 0.3 s: y goes from 0 to -12 and gives -6, scale
    // and alpha go from 1 to 0.5 and give 0.75. z stays 3 because clip positions are added to the
    // place where the object was set.
    EXPECT_NEAR(finger->localPosition().y, -6.0f, 1e-3f);
    EXPECT_FLOAT_EQ(finger->localPosition().z, 3.0f);
    EXPECT_NEAR(finger->localScale().x, 0.75f, 1e-3f);
    EXPECT_NEAR(finger->localScale().y, 0.75f, 1e-3f);
    EXPECT_NEAR(finger->GetComponent<engine::SpriteRenderer>()->color.a, 0.75f, 1e-3f);
    EXPECT_NEAR(label->color.a, 0.75f, 1e-3f);
    Frames(36);  // 0.75 s: wrapped to 0.15 s of the next tap
    EXPECT_NEAR(finger->localPosition().y, -6.0f, 1e-3f);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimationClipTest, AOneShotClipRestsOnItsLastPoseAndStops) {
    anim->Play("SliderFinger");
    // Starting a clip puts the object on its first keys at once.
    EXPECT_EQ(finger->localPosition(), (Vector3{0.0f, 0.0f, 3.0f}));
    // The key [0, 2, 1] gives x and y their own scales, while a key with one number, as in
    // ClickFinger, sets both.
    EXPECT_FLOAT_EQ(finger->localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(finger->localScale().y, 1.0f);
    // 45 frames are 0.75 s, half of the 1.5 s slide to 60. The next 60 frames bring it to 1.75 s,
    // past the last key.
    Frames(45);
    EXPECT_NEAR(finger->localPosition().x, 30.0f, 1e-3f);
    Frames(60);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(finger->localPosition(), (Vector3{60.0f, 0.0f, 3.0f}));
}

TEST_F(AnimationClipTest, StopHoldsThePoseAndTimeScaleZeroHoldsScaledClips) {
    Frames(9);
    anim->Stop();
    Frames(20);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(finger->localPosition().y, -6.0f, 1e-3f);

    anim->Play("ClickFinger");
    eng->SetTimeScale(0.0f);
    Frames(9);
    // Play begins at the first key again, so y leaves the held -6 for 0 and stays there while game
    // time stands still.
    EXPECT_FLOAT_EQ(finger->localPosition().y, 0.0f);
    anim->useUnscaledTime = true;
    Frames(9);
    EXPECT_NEAR(finger->localPosition().y, -6.0f, 1e-3f);
}

TEST_F(AnimationClipTest, AnUnknownClipIsReportedAndTheCurrentOneGoesOn) {
    engine::LogCapture log;
    anim->Play("WaveFinger");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No such animation clip: WaveFinger"));
    EXPECT_TRUE(anim->IsPlaying("ClickFinger"));
}
