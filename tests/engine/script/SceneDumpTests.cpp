/*
 * Builds small scenes and checks the JSON that DumpScene makes of them, then that WriteSceneDump
 * puts the same content into a file, byte for byte the same on each write. A probe component hands
 * its values to the dump through Fields(). It has to be registered before a scene is dumped, since
 * components unknown to the registry are left out.
 */
#include "engine/script/SceneDump.hpp"

#include <fstream>
#include <sstream>

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/Layers.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

namespace {

class DumpProbe final : public Component {
  public:
    std::string label = "hello";
    // 0.1 has no exact binary form, so the dump must shorten it: widened to a double it would
    // print as 0.10000000149011612.
    float fill = 0.1f;
    Color tint{1.0f, 0.5f, 0.25f, 1.0f};
    Ref<GameObject> target;
    // The order of these calls is the order of the keys in the dump, which one test compares as
    // text.
    void Fields(FieldVisitor& v) override {
        v.Field("label", label);
        v.Field("fill", fill);
        v.Field("tint", tint);
        v.Field("target", target);
    }
};

class Unregistered final : public Component {};

class SceneDumpTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Runs before each test, so the registry must accept the same type and name again when the
        // tests share a process.
        ComponentRegistry::Instance().Register<DumpProbe>("DumpProbe");
    }
};

}  // namespace

TEST_F(SceneDumpTest, ListsEveryObjectWithTransformsAndRegisteredComponentFields) {
    GameObject* root = scene().CreateGameObject("Root");
    root->SetLocalPosition({1.0f, 2.0f, 0.0f});
    root->SetLocalScale({2.0f, 2.0f, 1.0f});
    GameObject* child = scene().CreateGameObject("Child", root);
    child->SetLocalPosition({1.0f, 0.5f, 0.0f});
    child->SetLayer(Layers::kUI);
    child->SetActive(false);
    auto* probe = child->AddComponent<DumpProbe>();
    probe->target = root;
    probe->SetEnabled(false);
    child->AddComponent<Unregistered>();
    scene().CreateGameObject("Second");

    Json dump = DumpScene(scene(), 12);
    EXPECT_EQ(dump["frame"], 12);
    // Only objects without a parent stand at the top; Child is found under Root's "children",
    // though inactive.
    ASSERT_EQ(dump["objects"].size(), 2u);
    const Json& r = dump["objects"][0];
    EXPECT_EQ(r["name"], "Root");
    EXPECT_EQ(r["active"], true);
    EXPECT_EQ(r["layer"], "Default");
    EXPECT_EQ(dump["objects"][1]["name"], "Second");
    ASSERT_EQ(r["children"].size(), 1u);
    const Json& c = r["children"][0];
    EXPECT_EQ(c["name"], "Child");
    EXPECT_EQ(c["active"], false);
    EXPECT_EQ(c["layer"], "UI");
    EXPECT_EQ(c["position"], Json::parse("[3.0, 3.0, 0.0]")) << "world: the parent's scale applies";
    EXPECT_EQ(c["localPosition"], Json::parse("[1.0, 0.5, 0.0]"));
    // Unlike the position, which is 1 + 2 * 1 and 2 + 2 * 0.5, the scale is the child's own and
    // not multiplied by Root's 2.
    EXPECT_EQ(c["scale"], Json::parse("[1.0, 1.0, 1.0]"));
    ASSERT_EQ(c["components"].size(), 1u) << "unregistered components are left out";
    EXPECT_EQ(c["components"][0].dump(),
              R"({"type":"DumpProbe","enabled":false,"label":"hello","fill":0.1,)"
              R"("tint":[1.0,0.5,0.25,1.0],"target":"/Root"})");
}

TEST_F(SceneDumpTest, WritesTheSameBytesForTheSameState) {
    GameObject* a = scene().CreateGameObject("A");
    a->SetLocalPosition({0.3f, -1.7f, 0.0f});
    a->AddComponent<DumpProbe>()->label = "中文";
    auto file = dataDir / "dump.json";
    std::string error;
    // Each call writes the file anew, so a second write must replace the first and not add to it.
    auto read = [&] {
        EXPECT_TRUE(WriteSceneDump(scene(), 3, file, error)) << error;
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string first = read();
    EXPECT_EQ(read(), first);
    // The comma proves that the digits end there; 0.30000001 would not match.
    EXPECT_NE(first.find("0.3,"), std::string::npos) << first;
    EXPECT_NE(first.find("-1.7,"), std::string::npos) << first;
    EXPECT_NE(first.find("\"中文\""), std::string::npos);
    EXPECT_EQ(Json::parse(first), DumpScene(scene(), 3));
}
