/*
 * Checks where a 2D camera controller puts its camera for given targets, smoothing, blending and
 * vertical limits. Within a frame the update callbacks move the targets first; the controller then
 * averages them by influence, eases towards the result on scaled time and respects the boundaries
 * component on the same object. The fixture turns smoothing off, so one frame lands on the goal
 * and the expected positions can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/CameraController2D.hpp"
#include "engine/camera/CameraNumericBoundaries.hpp"
#include "engine/render/Camera.hpp"
#include "support/EngineFixture.hpp"

using engine::CameraController2D;
using engine::CameraNumericBoundaries;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// A camera 10 units high (orthographic size 5) at the origin, z -10, with a controller that
// snaps onto its goal unless a test sets a smoothness.
class CameraControllerTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        cameraObject = engine::CreateGameObject("Main Camera");
        cameraObject->SetPosition({0.0f, 0.0f, -10.0f});
        cameraObject->AddComponent<engine::Camera>()->orthographicSize = 5.0f;
        controller = cameraObject->AddComponent<CameraController2D>();
        controller->horizontalFollowSmoothness = 0.0f;
        controller->verticalFollowSmoothness = 0.0f;
    }
    GameObject* Target(const char* name, Vector2 at) {
        GameObject* go = engine::CreateGameObject(name);
        go->SetPosition({at.x, at.y, 0.0f});
        return go;
    }
    Vector3 CameraAt() const { return cameraObject->position(); }

    GameObject* cameraObject = nullptr;
    CameraController2D* controller = nullptr;
};

TEST_F(CameraControllerTest, FollowsTheInfluenceWeightedCentreOfItsTargetsWithOffsets) {
    GameObject* player = Target("Player", {2.0f, 3.0f});
    controller->AddCameraTarget(player, 1.0f, 1.0f, 0.0f, {0.0f, 0.5f});
    Frames(1);
    EXPECT_EQ(CameraAt(), (Vector3{2.0f, 3.5f, -10.0f}));

    // A second target pulls three times as hard sideways and not at all vertically.
    GameObject* other = Target("Other", {10.0f, -20.0f});
    controller->AddCameraTarget(other, 3.0f, 0.0f);
    Frames(1);
    // Sideways the weights are 1 and 3, giving 32 / 4 = 8. The vertical weight of 0 leaves y at
    // the player's 3 plus its offset of 0.5.
    EXPECT_FLOAT_EQ(CameraAt().x, (2.0f + 3.0f * 10.0f) / 4.0f);
    EXPECT_FLOAT_EQ(CameraAt().y, 3.5f);

    // Adding a target again replaces its settings instead of counting it twice.
    controller->AddCameraTarget(other, 1.0f, 0.0f);
    Frames(1);
    EXPECT_EQ(controller->cameraTargets().size(), 2u);
    // Equal weights now: (2 + 10) / 2 = 6. Had the old entry stayed, its weight of 3 would still
    // pull x further right.
    EXPECT_FLOAT_EQ(CameraAt().x, 6.0f);

    // A destroyed target stops counting; without any target the camera stays put.
    engine::Destroy(other);
    Frames(1);
    EXPECT_FLOAT_EQ(CameraAt().x, 2.0f);
    controller->RemoveCameraTarget(player);
    // Moved away after its removal, so a controller still reading it would show up as a jump.
    player->SetPosition({50.0f, 50.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(CameraAt(), (Vector3{2.0f, 3.5f, -10.0f}));
}

TEST_F(CameraControllerTest, ANewTargetBlendsInOverItsBlendTime) {
    controller->AddCameraTarget(Target("A", {0.0f, 0.0f}));
    controller->AddCameraTarget(Target("B", {12.0f, 0.0f}), 1.0f, 1.0f, 1.0f);
    Frames(30);  // half a second: B weighs one half
    // A weighs 1 and B 0.5, so x is 12 * 0.5 / 1.5 = 4. Once the blend time is over both weigh 1
    // and x settles at 6.
    EXPECT_NEAR(CameraAt().x, 12.0f * 0.5f / 1.5f, 1e-4f);
    Frames(60);
    EXPECT_NEAR(CameraAt().x, 6.0f, 1e-4f);
}

TEST_F(CameraControllerTest, SmoothingEasesTowardsTheGoalOnScaledTime) {
    controller->horizontalFollowSmoothness = 0.5f;
    controller->verticalFollowSmoothness = 0.0f;
    GameObject* player = Target("Player", {10.0f, 4.0f});
    controller->AddCameraTarget(player);
    Frames(1);
    // Exponential easing covers 1 - exp(-dt / smoothness) of the distance in a frame, about 0.033
    // here, so x gets to about 0.33.
    EXPECT_NEAR(CameraAt().x, 10.0f * (1.0f - std::exp(-(1.0f / 60.0f) / 0.5f)), 1e-4f);
    EXPECT_FLOAT_EQ(CameraAt().y, 4.0f);
    float before = CameraAt().x;
    EXPECT_LT(before, 1.0f);

    eng->SetTimeScale(0.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(CameraAt().x, before);

    eng->SetTimeScale(1.0f);
    // 5 s are ten times the smoothness; exp(-10) leaves less than 0.0005 units to go, within the
    // tolerance.
    Frames(300);
    EXPECT_NEAR(CameraAt().x, 10.0f, 1e-3f);
}

TEST_F(CameraControllerTest, MovesAfterTheFrameUpdatesSoItSeesWhereTargetsEndedUp) {
    GameObject* player = Target("Player", {0.0f, 0.0f});
    controller->AddCameraTarget(player);
    auto moving = engine::EveryUpdate([player] {
        player->SetPosition(player->position() + Vector3{1.0f, 0.0f, 0.0f});
    });
    Frames(3);
    // Three updates have moved the target to 3. A controller running before them would still stand
    // at 2.
    EXPECT_FLOAT_EQ(CameraAt().x, 3.0f);
    // Ends the callback, which holds the raw player pointer, while the test's objects are still
    // there.
    moving.Dispose();
}

TEST_F(CameraControllerTest, AnInstantMoveSkipsSmoothingButKeepsTheLimits) {
    controller->horizontalFollowSmoothness = 10.0f;
    controller->verticalFollowSmoothness = 10.0f;
    controller->MoveCameraInstantlyToPosition({7.0f, -3.0f});
    EXPECT_EQ(CameraAt(), (Vector3{7.0f, -3.0f, -10.0f}));

    auto* limits = cameraObject->AddComponent<CameraNumericBoundaries>();
    limits->topBoundary = 15.0f;
    limits->bottomBoundary = -40.0f;
    controller->MoveCameraInstantlyToPosition({-4.0f, 30.0f});
    // The top limit of 15 less half the view's height gives 10; no side limit is set, so x takes
    // the full -4.
    EXPECT_EQ(CameraAt(), (Vector3{-4.0f, 10.0f, -10.0f}));
}

// The view is 10 units high, so its centre must stay 5 units inside each limit.
TEST_F(CameraControllerTest, NumericBoundariesKeepTheViewEdgesWithinTheLimits) {
    struct Case {
        const char* what;
        float targetY;
        float top;
        float bottom;
        bool useTop;
        bool useBottom;
        bool enabled;
        float expectedY;
    };
    // The centre is held between bottom + 5 and top - 5, so -38 becomes -40 + 5 = -35. With limits
    // 4 and 0 that range would run from 5 down to -1, and the camera takes the middle of the
    // limits, 2. A limit that is switched off, or a disabled component, leaves the target's y as
    // it is.
    const Case cases[] = {
        {"inside the limits", 0.0f, 15.0f, -40.0f, true, true, true, 0.0f},
        {"above the top", 12.0f, 15.0f, -40.0f, true, true, true, 10.0f},
        {"exactly at the top", 10.0f, 15.0f, -40.0f, true, true, true, 10.0f},
        {"below the bottom", -38.0f, 15.0f, -40.0f, true, true, true, -35.0f},
        {"limits closer than the view", 30.0f, 4.0f, 0.0f, true, true, true, 2.0f},
        {"top switched off", 12.0f, 15.0f, -40.0f, false, true, true, 12.0f},
        {"bottom switched off", -38.0f, 15.0f, -40.0f, true, false, true, -38.0f},
        {"extension disabled", 12.0f, 15.0f, -40.0f, true, true, false, 12.0f},
    };
    auto* limits = cameraObject->AddComponent<CameraNumericBoundaries>();
    GameObject* player = Target("Player", {0.0f, 0.0f});
    controller->AddCameraTarget(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        limits->topBoundary = c.top;
        limits->bottomBoundary = c.bottom;
        limits->useTopBoundary = c.useTop;
        limits->useBottomBoundary = c.useBottom;
        limits->SetEnabled(c.enabled);
        player->SetPosition({1.0f, c.targetY, 0.0f});
        Frames(1);
        EXPECT_FLOAT_EQ(CameraAt().y, c.expectedY);
        EXPECT_FLOAT_EQ(CameraAt().x, 1.0f);
    }
}

TEST_F(CameraControllerTest, AnInactiveControllerLeavesTheCameraAlone) {
    controller->AddCameraTarget(Target("Player", {5.0f, 5.0f}));
    controller->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(CameraAt(), (Vector3{0.0f, 0.0f, -10.0f}));
}
