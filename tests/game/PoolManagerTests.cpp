/*
 * Exercises pooling without loading the game's scene. MakeTemplate builds a template object from a
 * small JSON document, and MakeManager hands the templates to a new manager and calls Init, which
 * makes the idle copies. The tests then take objects with Get, return them with Recycle or destroy
 * them elsewhere, and compare idle counts, parents and names. The trim of surplus idle objects
 * depends on time, so tests of it run frames with RunRealSeconds.
 */
#include "game/core/PoolManager.hpp"

#include "engine/scene/Document.hpp"
#include "support/GameFixture.hpp"

using engine::GameObject;
using engine::LogCapture;
using engine::Ref;

namespace {

// A pool manager built in code from small templates, so each case sets its own counts.
class PoolManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        CreateEngine();
    }

    // The fixture keeps the template alive in its list; the caller gets a borrowed pointer to the
    // component that holds the kind and the counts.
    PoolObject* MakeTemplate(const std::string& name, ePoolType type, int createCount,
                             int maxCount) {
        engine::Json doc = {{"name", name},
                            {"components",
                             {{{"type", "PoolObject"},
                               {"poolType", std::string(ToString(type))},
                               {"createCount", createCount},
                               {"maxCount", maxCount}}}}};
        templates.push_back(engine::DocumentBuilder::BuildTemplate(doc, &eng->templates()));
        return templates.back()->GetComponent<PoolObject>();
    }

    PoolManager* MakeManager(std::vector<PoolObject*> kinds) {
        GameObject* go = scene().CreateGameObject("PoolManager");
        scene().CreateGameObject("UseingRoot", go);
        auto* pm = go->AddComponent<PoolManager>();
        // Set before Init, because Init already makes copies and puts them at this position.
        pm->placementPosition = {-100, -100, 0};
        pm->checkPoolCountInterval = 1.0f;
        for (PoolObject* k : kinds) {
            pm->poolObjects.emplace_back(k);
        }
        pm->Init();
        return pm;
    }

    void RunRealSeconds(float seconds) {
        // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.5 seconds run 30 frames
        // and 1.1 seconds run 66.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            eng->RunFrame(1.0 / 60.0);
        }
    }

    // Holds pointers, so growing the list does not move the templates and the components returned
    // earlier stay valid.
    std::vector<std::unique_ptr<GameObject>> templates;
};

}  // namespace

TEST_F(PoolManagerTest, PreparingMakesRootsAndIdleCopiesAtThePlacementPosition) {
    PoolManager* pm = MakeManager({MakeTemplate("Block", ePoolType::BaseBlock, 3, 10)});
    GameObject* root = pm->gameObject()->Find("BaseBlock_PoolRoot");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3u);
    // Prepared copies are named after their kind, not after the template, which is called Block
    // here.
    EXPECT_EQ(root->GetChild(0)->name(), "BaseBlock");
    EXPECT_FLOAT_EQ(root->GetChild(2)->position().x, -100.0f);
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseBlock), 3u);
}

TEST_F(PoolManagerTest, AnEmptyPoolMakesACopyNamedLikeItsTemplate) {
    // A createCount of 0 leaves nothing idle, so the first Get has to make a copy.
    PoolManager* pm = MakeManager({MakeTemplate("LootTemplate", ePoolType::BaseItem, 0, 10)});
    GameObject* world = scene().CreateGameObject("world");
    GameObject* item = pm->Get(ePoolType::BaseItem, world);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), "LootTemplate");
    EXPECT_EQ(item->parent(), world);
    pm->Recycle(item);
    // Recycling renames the object to its kind. The template's name therefore marks an object that
    // has not been through the pool, which other tests use to recognise a fresh copy.
    EXPECT_EQ(item->name(), "BaseItem");
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseItem), 1u);
    EXPECT_FLOAT_EQ(item->position().y, -100.0f);
}

TEST_F(PoolManagerTest, TheTrimKeepsOnlyTheNewestIdleObjects) {
    PoolManager* pm = MakeManager({MakeTemplate("Item", ePoolType::BaseItem, 0, 1)});
    GameObject* world = scene().CreateGameObject("world");
    // Ref turns false once its object is destroyed, so it can be tested after the trim, when a raw
    // pointer would dangle.
    std::vector<Ref<GameObject>> taken;
    for (int i = 0; i < 3; ++i) {
        taken.emplace_back(pm->Get(ePoolType::BaseItem, world));
    }
    for (auto& r : taken) {
        pm->Recycle(r.Get());
    }
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseItem), 3u);
    RunRealSeconds(0.5f);
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseItem), 3u);  // not before the interval
    // 1.1 seconds in total, past the interval of 1.0 set in MakeManager.
    RunRealSeconds(0.6f);
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseItem), 1u);
    // They were recycled in the order taken, so with a limit of 1 the two oldest go and the last
    // one stays.
    EXPECT_FALSE(taken[0]);
    EXPECT_FALSE(taken[1]);
    EXPECT_TRUE(taken[2]);
}

TEST_F(PoolManagerTest, TakingSkipsIdleEntriesThatWereDestroyedElsewhere) {
    PoolManager* pm = MakeManager({MakeTemplate("Block", ePoolType::BaseBlock, 3, 10)});
    GameObject* root = pm->gameObject()->Find("BaseBlock_PoolRoot");
    Ref<GameObject> third = root->GetChild(2);
    engine::Destroy(root->GetChild(0));
    // A destroyed child leaves its parent at once, so the same index now names the second copy.
    engine::Destroy(root->GetChild(0));
    EXPECT_EQ(pm->Get(ePoolType::BaseBlock, nullptr), third.Get());
    // Get has already taken this one out of the pool, so nothing idle is left for the next call.
    engine::Destroy(third.Get());
    GameObject* fresh = pm->Get(ePoolType::BaseBlock, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name(), "Block");
}

TEST_F(PoolManagerTest, GetPlacesAtAWorldPositionWhateverTheParent) {
    PoolManager* pm = MakeManager({MakeTemplate("Monster", ePoolType::Enemey_0, 1, 5)});
    GameObject* parent = scene().CreateGameObject("monsterRoot");
    parent->SetLocalPosition({50, 50, 0});
    GameObject* m = pm->Get(ePoolType::Enemey_0, parent, {3, 4, 0});
    EXPECT_FLOAT_EQ(m->position().x, 3.0f);
    EXPECT_FLOAT_EQ(m->position().y, 4.0f);
    // The world position is kept by setting the local one against the parent: 3 - 50 = -47.
    EXPECT_FLOAT_EQ(m->localPosition().x, -47.0f);
}

TEST_F(PoolManagerTest, RootFormsAndTheUsingRoot) {
    PoolManager* pm = MakeManager({MakeTemplate("Bed", ePoolType::Block_Bed, 2, 5)});
    // With false the object stays under the root of its pool and the name is not used; with true a
    // root of that name is put under the manager.
    GameObject* kept = pm->Get(ePoolType::Block_Bed, false, "ignored");
    EXPECT_EQ(kept->parent()->name(), "Block_Bed_PoolRoot");
    EXPECT_EQ(pm->gameObject()->Find("ignored"), nullptr);
    GameObject* rooted = pm->Get(ePoolType::Block_Bed, true, "Temp");
    EXPECT_EQ(rooted->parent()->name(), "Temp");
    EXPECT_EQ(rooted->parent()->parent(), pm->gameObject());

    // Both prepared copies are out by now, so these two calls make new ones. Without a parent
    // argument they go under the using root.
    pm->Get(ePoolType::Block_Bed);
    pm->Get(ePoolType::Block_Bed);
    EXPECT_EQ(pm->poolUseingRoot->childCount(), 2u);
    pm->RecycleUseingRootEntity();
    EXPECT_EQ(pm->poolUseingRoot->childCount(), 0u);
    // Only the two objects under the using root came back; the ones held by kept and rooted are
    // still out, otherwise the count would be 4.
    EXPECT_EQ(pm->IdleCount(ePoolType::Block_Bed), 2u);
}

TEST_F(PoolManagerTest, ConfigurationErrorsAreReported) {
    LogCapture log;
    PoolManager* pm = MakeManager({MakeTemplate("A", ePoolType::BaseBlock, 1, 5),
                                   MakeTemplate("B", ePoolType::BaseBlock, 1, 5)});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "类型池已拥有相同类型 请检查管理器设置"));
    // The first template of a kind keeps the pool.
    EXPECT_EQ(pm->gameObject()->Find("BaseBlock_PoolRoot")->GetChild(0)->name(), "BaseBlock");
    // Each template asks for one copy, so a count of 1 shows that the second made none.
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseBlock), 1u);

    // A kind without a pool gives null and an error, not a new pool.
    EXPECT_EQ(pm->Get(ePoolType::Neutral_0, nullptr, {1, 1, 0}), nullptr);
    EXPECT_TRUE(log.Contains("没有申请该类型池: Neutral_0 请在管理器面板上申请类型池"));

    GameObject* stray = scene().CreateGameObject("stray");
    Ref<GameObject> strayRef = stray;
    pm->Recycle(stray);
    // The object has no PoolObject and so belongs to no pool; Recycle destroys it instead of
    // keeping it.
    EXPECT_FALSE(strayRef);
}

TEST_F(PoolManagerTest, TheTrimKeepsToTheLimitOfTheKindsFirstTemplate) {
    PoolManager* pm = MakeManager({MakeTemplate("Kept", ePoolType::BaseItem, 4, 3),
                                   MakeTemplate("Ignored", ePoolType::BaseItem, 0, 1)});
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseItem), 4u);
    RunRealSeconds(1.1f);
    // Four copies are cut to the first template's limit of 3; the second template's limit would
    // have left 1.
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseItem), 3u);
    GameObject* fresh = nullptr;
    // The first three calls use up the idle objects, so the fourth returns a fresh copy whose name
    // tells which template it came from.
    for (int i = 0; i < 4; ++i) {
        fresh = pm->Get(ePoolType::BaseItem, nullptr);
    }
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name(), "Kept");
}

TEST_F(PoolManagerTest, AnObjectRecycledTwiceIsHandedOutOnce) {
    PoolManager* pm = MakeManager({MakeTemplate("Block", ePoolType::BaseBlock, 0, 10)});
    GameObject* block = pm->Get(ePoolType::BaseBlock, nullptr);
    engine::LogCapture log;
    pm->Recycle(block);
    // Were this accepted, the object would be idle twice, and the two calls to Get below would
    // hand the same object to two users.
    pm->Recycle(block);
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseBlock), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "second recycle ignored"));
    GameObject* first = pm->Get(ePoolType::BaseBlock, nullptr);
    GameObject* second = pm->Get(ePoolType::BaseBlock, nullptr);
    EXPECT_EQ(first, block);
    EXPECT_NE(second, first);
    // Taken again, it may be recycled again.
    pm->Recycle(first);
    // Only first came back; second is still in use.
    EXPECT_EQ(pm->IdleCount(ePoolType::BaseBlock), 1u);
}
