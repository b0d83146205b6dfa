#include "engine/scene/Scene.hpp"

#include "support/EngineFixture.hpp"

using namespace engine;

using SceneTest = EngineFixture;

TEST_F(SceneTest, DestroyedObjectReadsAsNullAndLeavesItsParent) {
    GameObject* parent = scene().CreateGameObject("parent");
    GameObject* child = scene().CreateGameObject("child", parent);
    Ref<GameObject> ref = child;
    Destroy(child);
    EXPECT_FALSE(ref);
    EXPECT_EQ(parent->childCount(), 0u);
    Frames(1);
    EXPECT_FALSE(ref);
}
