/*
 * Checks how the camera maps screen pixels to world units and back, and which camera counts as the
 * main one. The tests place their cameras through MakeCamera; the first sets one away from the
 * origin, so a mapping that ignored the camera's position would fail.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.hpp"
#include "support/EngineFixture.hpp"

using engine::Camera;
using engine::Vector2;

class CameraTest : public EngineFixture {
  protected:
    Camera* MakeCamera(const char* name, Vector2 at) {
        auto* go = engine::CreateGameObject(name);
        go->SetLocalPosition({at.x, at.y, -10.0f});
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripAroundTheCameraCentre) {
    Camera* camera = MakeCamera("Main Camera", {3.0f, -2.0f});
    camera->orthographicSize = 5.0f;  // 720 px / 10 units = 72 px per unit
    Vector2 centre = camera->ScreenToWorldPoint({640.0f, 360.0f});
    EXPECT_FLOAT_EQ(centre.x, 3.0f);
    EXPECT_FLOAT_EQ(centre.y, -2.0f);
    // The corner lies 5 units above the centre, so y is -2 + 5 = 3: screen y counts upward from
    // the bottom.
    Vector2 topRight = camera->ScreenToWorldPoint({1280.0f, 720.0f});
    EXPECT_NEAR(topRight.x, 3.0f + 640.0f / 72.0f, 1e-4f);
    EXPECT_NEAR(topRight.y, 3.0f, 1e-4f);
    Vector2 back = camera->WorldToScreenPoint({4.5f, 0.25f});
    Vector2 world = camera->ScreenToWorldPoint(back);
    EXPECT_NEAR(world.x, 4.5f, 1e-4f);
    EXPECT_NEAR(world.y, 0.25f, 1e-4f);
    engine::Rect view = camera->view();
    EXPECT_NEAR(view.height, 10.0f, 1e-4f);
    EXPECT_NEAR(view.width, 1280.0f / 72.0f, 1e-4f);
}

TEST_F(CameraTest, TheMainCameraIsTheOneNamedSoElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera("Minimap", {});
    EXPECT_EQ(Camera::main(), other);
    Camera* named = MakeCamera("Main Camera", {});
    EXPECT_EQ(Camera::main(), named);
    // Once disabled, a camera no longer counts, even with the right name.
    named->SetEnabled(false);
    EXPECT_EQ(Camera::main(), other);
}
