/*
 * Moves the main camera through the launcher and reads the camera object's position back. Both
 * tests that move it first remove the controller's targets, because a followed target would pull
 * the view elsewhere. The limits live in a CameraNumericBoundaries component on the camera object,
 * which one test reads and another destroys beforehand.
 */
#include "engine/camera/CameraNumericBoundaries.hpp"
#include "support/GameFixture.hpp"

using engine::CameraNumericBoundaries;
using engine::LogCapture;
using engine::Vector3;

using LauncherCameraTest = GameFixture;

TEST_F(LauncherCameraTest, TheMainCameraAndItsControllerAreFoundAtStart) {
    StartGame();
    ASSERT_TRUE(launcher().mainCamera);
    EXPECT_EQ(launcher().mainCamera->gameObject()->name(), "Main Camera");
    ASSERT_TRUE(launcher().cameraController2D);
    EXPECT_EQ(launcher().cameraController2D->gameObject(), launcher().mainCamera->gameObject());
}

TEST_F(LauncherCameraTest, CameraToTargetMovesAtOnceWithinTheNumericBoundaries) {
    StartGame();
    // Without followers, so nothing pulls the view away again.
    launcher().cameraController2D->RemoveAllCameraTargets();
    engine::GameObject* camera = launcher().mainCamera->gameObject();
    const float z = camera->position().z;
    // Half the view's height: the limits hold for the view's edges, so the centre stops this far
    // inside them, at 15 - half above and -25 + half below.
    const float half = launcher().mainCamera->orthographicSize;

    launcher().CaemraToTarget({3.0f, -1.0f});
    EXPECT_EQ(camera->position(), (Vector3{3.0f, -1.0f, z}));
    Frames(5);
    EXPECT_EQ(camera->position(), (Vector3{3.0f, -1.0f, z}));

    launcher().SetCameraNumericBoundaries(15.0f, -25.0f);
    auto* limits = camera->GetComponent<CameraNumericBoundaries>();
    EXPECT_FLOAT_EQ(limits->topBoundary, 15.0f);
    EXPECT_FLOAT_EQ(limits->bottomBoundary, -25.0f);
    launcher().CaemraToTarget({0.0f, 100.0f});
    EXPECT_FLOAT_EQ(camera->position().y, 15.0f - half);
    launcher().CaemraToTarget({0.0f, -100.0f});
    EXPECT_FLOAT_EQ(camera->position().y, -25.0f + half);
}

TEST_F(LauncherCameraTest, BoundariesWithoutTheExtensionChangeNothingAndLogNothing) {
    StartGame();
    launcher().cameraController2D->RemoveAllCameraTargets();
    engine::GameObject* camera = launcher().mainCamera->gameObject();
    engine::Destroy(camera->GetComponent<CameraNumericBoundaries>());
    Frames(1);
    // A height of 40 lies above the top limit of 15 set below, so a limit still in force would
    // move the view and break the comparison.
    launcher().CaemraToTarget({2.0f, 40.0f});
    Vector3 before = camera->position();

    LogCapture log;
    launcher().SetCameraNumericBoundaries(15.0f, -40.0f);
    EXPECT_TRUE(log.Entries().empty());
    Frames(3);
    EXPECT_EQ(camera->position(), before);
    EXPECT_EQ(camera->GetComponent<CameraNumericBoundaries>(), nullptr);
}
