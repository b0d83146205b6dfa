/*
 * Runs the skin service inside a started game and checks how it orders, parks, hands out and takes
 * back skin objects, and how it answers questions about unlocking. WriteSkins has to come before
 * Start, since the skins are loaded while the game starts; a test that leaves it out gets the
 * game's own skins. After that a skin's id is its place in the sorted list, and the tests follow
 * an instance by its parent, position, scale and animation speed.
 */
#include "game/data/SkinServices.hpp"

#include "engine/animation/Animator.hpp"

#include "game/data/UserDataService.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;
using engine::LogLevel;

// Small stand-in skins: the file names are in another order than the skin names, so the ids
// must come from the names.
class SkinServicesTest : public GameFixture {
  protected:
    // Each pair becomes one asset with a single child, and the catalog entry then sends the load
    // of "Skin" to that folder. Names go into the JSON unescaped, so a quote or backslash in one
    // would spoil the document.
    void WriteSkins(const std::vector<std::pair<std::string, std::string>>& fileAndName) {
        for (const auto& [file, name] : fileAndName) {
            WriteAsset("test_skins/" + file + ".json",
                       R"({"name": ")" + name + R"(", "children": [{"name": "sword"}]})");
        }
        SetCatalogEntry("Skin", "test_skins");
    }
    SkinServices* Start() {
        StartGame();
        return Service<SkinServices>();
    }
    static std::vector<std::string> Names(const SkinServices& skins) {
        std::vector<std::string> names;
        for (const auto& instance : skins.GetSkinInstances()) {
            names.push_back(instance->name());
        }
        return names;
    }
};

TEST_F(SkinServicesTest, InstancesAreSortedByNameAndParkedOutOfSight) {
    WriteSkins({{"a", "Skin_2"}, {"b", "Skin_0"}, {"c", "Skin_1"}, {"d", "Skin_3"}});
    SkinServices* skins = Start();
    EXPECT_EQ(Names(*skins), (std::vector<std::string>{"Skin_0", "Skin_1", "Skin_2", "Skin_3"}));
    engine::GameObject* root = eng->scene().Find("SkinRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->position(), (engine::Vector3{500.0f, 500.0f, 0.0f}));
    // The scene's player wears the current skin, 0; the others wait parked.
    for (const auto& instance : skins->GetSkinInstances()) {
        EXPECT_NE(instance->Find("sword"), nullptr);
        if (instance == skins->GetSkinInstances()[0]) {
            EXPECT_NE(instance->parent(), root);
            continue;
        }
        EXPECT_EQ(instance->parent(), root);
        EXPECT_EQ(instance->localPosition(), engine::Vector3{});
    }
}

TEST_F(SkinServicesTest, NamesSortAsTextNotAsNumbers) {
    WriteSkins({{"a", "Skin_2"}, {"b", "Skin_10"}, {"c", "Skin_1"}});
    SkinServices* skins = Start();
    // The first characters that differ in "Skin_10" and "Skin_2" are '1' and '2', so id 1 is
    // Skin_10 and id 2 is Skin_2. The number in a name equals the id only while text order agrees
    // with it.
    EXPECT_EQ(Names(*skins), (std::vector<std::string>{"Skin_1", "Skin_10", "Skin_2"}));
}

TEST_F(SkinServicesTest, HandingOutASkinTakesBackTheOneOutBefore) {
    WriteSkins({{"a", "Skin_0"}, {"b", "Skin_1"}, {"c", "Skin_2"}, {"d", "Skin_3"}});
    SkinServices* skins = Start();
    engine::GameObject* root = skins->skinRoot.Get();
    engine::GameObject* player = engine::CreateGameObject("Player");

    engine::GameObject* one = skins->GetEarmarkSkinObject(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name(), "Skin_1");
    one->SetParent(player);
    // Moves the skin off zero, so the position check below can pass only if taking it back resets
    // it.
    one->SetLocalPosition({0.0f, 0.3f, 0.0f});

    engine::GameObject* three = skins->GetEarmarkSkinObject(3);
    EXPECT_EQ(three->name(), "Skin_3");
    EXPECT_EQ(one->parent(), root);
    EXPECT_EQ(one->localPosition(), engine::Vector3{});
    EXPECT_EQ(one->localScale(), (engine::Vector3{0.8f, 0.8f, 0.8f}));
    three->SetParent(player);

    // Asking again for the skin that is out parks it first and hands out the same instance.
    EXPECT_EQ(skins->GetEarmarkSkinObject(3), three);
    // The caller must attach the skin again after each request, even for the one it already holds.
    EXPECT_EQ(three->parent(), root);

    // Writing the field directly goes round the ownership check in SetCurrentSelectSkin, so skin 2
    // need not be unlocked.
    Service<UserDataService>()->userData.currentSkin = 2;
    EXPECT_EQ(skins->GetCurrentUserSkinObject()->name(), "Skin_2");

    LogCapture log;
    EXPECT_EQ(skins->GetEarmarkSkinObject(4), nullptr);
    EXPECT_EQ(skins->GetEarmarkSkinObject(-1), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No such skin model: 4"));
}

TEST_F(SkinServicesTest, ParkedSkinsHoldStillAndATakenBackOneStopsMoving) {
    // The game's own skins, whose figures are animated.
    SkinServices* skins = Start();
    auto animator = [](engine::GameObject* skin) {
        return skin->GetComponentInChildren<engine::Animator>(true);
    };
    ASSERT_EQ(skins->GetSkinInstances().size(), 6u);
    // All but the current skin, 0, which the scene's player wears.
    for (const auto& instance : skins->GetSkinInstances()) {
        ASSERT_NE(animator(instance.Get()), nullptr) << instance->name();
        bool worn = instance == skins->GetSkinInstances()[0];
        EXPECT_EQ(animator(instance.Get())->speed, worn ? 1.0f : 0.0f) << instance->name();
    }
    engine::GameObject* player = engine::CreateGameObject("Player");
    engine::GameObject* one = skins->GetEarmarkSkinObject(1);
    one->SetParent(player);
    // A parked skin already has speed 0; setting 1 makes sure the zero expected below comes from
    // the taking back.
    animator(one)->speed = 1.0f;
    skins->GetEarmarkSkinObject(3);
    EXPECT_EQ(one->parent(), skins->skinRoot.Get());
    EXPECT_EQ(animator(one)->speed, 0.0f);
}

TEST_F(SkinServicesTest, UnlockRulesComeFromTheTable) {
    // One skin is enough for ids up to 5, because the rules are looked up by id in the table and
    // not through the instances.
    WriteSkins({{"a", "Skin_0"}});
    SkinServices* skins = Start();
    EXPECT_TRUE(skins->SkinIsGoldUnlock(1));
    EXPECT_EQ(skins->GetSkinGoldUnlockCost(1), 150);
    EXPECT_EQ(skins->GetSkinGoldUnlockCost(2), 400);
    EXPECT_TRUE(skins->SkinIsTurntableUnlock(4));
    EXPECT_FALSE(skins->SkinIsGoldUnlock(4));
    // Skin 5 has no row: it costs nothing and is neither bought nor won.
    EXPECT_FALSE(skins->SkinIsGoldUnlock(5));
    EXPECT_FALSE(skins->SkinIsTurntableUnlock(5));
    EXPECT_EQ(skins->GetSkinGoldUnlockCost(5), 0);
}

TEST_F(SkinServicesTest, FailedLoadsStillLetTheGameStart) {
    WriteSkins({{"a", "Skin_0"}});
    LogCapture log;
    // The failures can be set only once the engine exists, and must be set before the scene loads
    // and asks for the assets.
    CreateEngine();
    eng->assets().FailNext("Skin", 1);
    eng->assets().FailNext("SkinConfigs", 1);
    LoadScene();
    ASSERT_TRUE(RunUntilStarted());
    SkinServices* skins = Service<SkinServices>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Loading the skin assets failed"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Loading the skin table failed"));
    EXPECT_TRUE(skins->GetSkinInstances().empty());
    EXPECT_EQ(skins->GetCurrentUserSkinObject(), nullptr);
    // Skin 1 is a gold skin when the table loads; without the table it gets the answer of a skin
    // with no row.
    EXPECT_FALSE(skins->SkinIsGoldUnlock(1));
}
