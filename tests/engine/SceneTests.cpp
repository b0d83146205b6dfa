/*
 * Builds small object trees in a live scene, by hand or from JSON documents, and checks what the
 * scene and the document builder make of them. Holder carries most of the tests: its fields are
 * filled from a document, copied with an object and written back out, so each step can be read off
 * one component. The error tests open a LogCapture or clear the log history before building, since
 * a refused value shows only as a default left in place and a logged line. SetUp must run first,
 * because a document can name TestHolder only once it is registered.
 */
#include "engine/scene/Scene.hpp"

#include "app/GameRegistry.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Document.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/PoolObject.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

namespace {

// A component with one field of each kind the tests look at.
class Holder : public Component {
  public:
    int number = 0;
    float speed = 0.0f;
    std::vector<float> weights;
    std::string label;
    Ref<GameObject> target;
    Ref<Holder> peer;
    int layers = 0;
    // The names given here are the JSON keys the documents below use. A layer mask has its own
    // call because it is more than a plain int in a document: it may be a list of layer names and
    // numbers.
    void Fields(FieldVisitor& v) override {
        v.Field("number", number);
        v.Field("speed", speed);
        v.Field("weights", weights);
        v.LayerMaskField("layers", layers);
        v.Field("label", label);
        v.Field("target", target);
        v.Field("peer", peer);
    }
    // Keeps the number as it stood when Awake ran. The start value of -1 differs from both the
    // field's default 0 and the document's 7, so a missing Awake and one that came too early can
    // be told apart.
    void Awake() override { awokeWithNumber = number; }
    int awokeWithNumber = -1;
};

class SelfDestroyer : public Component {
  public:
    // Asks for updates in the constructor; the test that uses this type does nothing else to get
    // Update called.
    SelfDestroyer() { WantUpdate(); }
    void Update() override {
        Destroy(gameObject());
        // Still valid until the end of the frame: the sanitizers would catch a use after free.
        ++updates;
    }
    int updates = 0;
};

class SceneTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ComponentRegistry::Instance().Register<Holder>("TestHolder");
    }
};

// Reference paths start at the object that holds them: "Arm/Hand" on Root is its grandchild. The
// peer path names an object too, but the field wants a Holder, so it resolves to the Holder on
// Arm.
const char* kDoc = R"({
  "name": "Root",
  "components": [{"type": "TestHolder", "number": 7, "target": "Arm/Hand", "peer": "Arm"}],
  "children": [
    {"name": "Arm", "position": [1, 2], "components": [{"type": "TestHolder", "label": "arm"}],
     "children": [{"name": "Hand", "position": [0.5, 0], "scale": 2}]}
  ]
})";

}  // namespace

// The references must read as null straight after Destroy, before any frame has run, and the
// grandchild's goes with its parent's. The check after the frame shows that the real deletion does
// not bring a stale pointer back.
TEST_F(SceneTest, DestroyedObjectReadsAsNullAndLeavesItsParent) {
    GameObject* parent = scene().CreateGameObject("parent");
    GameObject* child = scene().CreateGameObject("child", parent);
    GameObject* grandChild = scene().CreateGameObject("grandChild", child);
    Ref<GameObject> ref = child;
    Ref<GameObject> deep = grandChild;
    Destroy(child);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(deep);
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_EQ(scene().Find("child"), nullptr);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, AComponentMayDestroyItsOwnObjectDuringItsUpdate) {
    auto* d = scene().CreateGameObject("self")->AddComponent<SelfDestroyer>();
    Ref<SelfDestroyer> ref = d;
    // The first frame runs the update that destroys the object; the further ones would show an
    // update still reaching it.
    Frames(3);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, DocumentReferencesResolveBeforeAwake) {
    GameObject* root = scene().InstantiateDocument(Json::parse(kDoc));
    auto* holder = root->GetComponent<Holder>();
    ASSERT_NE(holder, nullptr);
    // 7 rather than 0 proves the fields were filled before Awake.
    EXPECT_EQ(holder->awokeWithNumber, 7);
    EXPECT_EQ(holder->target.Get(), root->Find("Arm/Hand"));
    EXPECT_EQ(holder->peer->label, "arm");
    // Arm stands at (1, 2) and Hand at (0.5, 0) within it, which gives (1.5, 2). Hand's own scale
    // of 2 does not move Hand itself.
    Vector3 hand = root->Find("Arm/Hand")->position();
    EXPECT_FLOAT_EQ(hand.x, 1.5f);
    EXPECT_FLOAT_EQ(hand.y, 2.0f);
}

TEST_F(SceneTest, ACopyOfALiveObjectPointsIntoItselfNotIntoTheOriginal) {
    GameObject* original = scene().InstantiateDocument(Json::parse(kDoc));
    original->GetComponent<Holder>()->number = 11;  // runtime change is copied like Instantiate
    GameObject* copy = scene().Instantiate(original, nullptr, {10, 0, 0});
    auto* h = copy->GetComponent<Holder>();
    EXPECT_EQ(h->number, 11);
    EXPECT_EQ(h->target.Get(), copy->Find("Arm/Hand"));
    EXPECT_NE(h->target.Get(), original->Find("Arm/Hand"));
    // The copy's root stands at 10, so its hand is at 10 + 1 + 0.5 = 11.5.
    EXPECT_FLOAT_EQ(copy->Find("Arm/Hand")->position().x, 11.5f);
    EXPECT_EQ(original->Find("Arm")->GetComponent<Holder>()->label, "arm");
}

TEST_F(SceneTest, CopiesTellApartSiblingsOfTheSameName) {
    GameObject* root = scene().CreateGameObject("row");
    scene().CreateGameObject("Block", root);
    GameObject* second = scene().CreateGameObject("Block", root);
    second->SetLocalPosition({2, 0, 0});
    // Both children answer to the path "Block", so a copy that looked its target up by name would
    // land on the first one. The reference has to follow the child's place in the row.
    root->AddComponent<Holder>()->target = second;
    GameObject* copy = scene().Instantiate(root);
    EXPECT_EQ(copy->GetComponent<Holder>()->target.Get(), copy->GetChild(1));
}

TEST_F(SceneTest, TemplateNodesStartAsTheTemplateAndOverrideIt) {
    const char* doc = R"({"name": "Level", "children": [
        {"template": "templates/pool/BaseItem", "name": "Loot", "position": [3, 4],
         "components": [{"type": "BaseItem", "maxCount": 99}]}]})";
    // The template's component types must be known by name before the document is built.
    RegisterAllComponents();
    GameObject* level = scene().InstantiateDocument(Json::parse(doc));
    GameObject* loot = level->Find("Loot");
    ASSERT_NE(loot, nullptr);
    EXPECT_FLOAT_EQ(loot->position().y, 4.0f);
    // The template's component got the override instead of a second component being added.
    const GameObject* original =
        engine::Engine::Current().templates().Get("templates/pool/BaseItem");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(loot->components().size(), original->components().size());
    EXPECT_EQ(loot->GetComponent<PoolObject>()->maxCount, 99);
}

TEST_F(SceneTest, ReparentingKeepsWorldPositionOnlyWhenAsked) {
    GameObject* a = scene().CreateGameObject("a");
    a->SetLocalPosition({10, 0, 0});
    GameObject* b = scene().CreateGameObject("b");
    b->SetLocalPosition({1, 1, 0});
    // Keeping the world position rewrites the local one: 1 in the world under a parent at 10 is 1
    // - 10 = -9.
    b->SetParent(a, true);
    EXPECT_FLOAT_EQ(b->position().x, 1.0f);
    EXPECT_FLOAT_EQ(b->localPosition().x, -9.0f);
    // Without the flag the local position stays at -9 and is now measured from the top, so the
    // object jumps from 1 to -9 in the world.
    b->SetParent(nullptr);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_FLOAT_EQ(b->position().x, -9.0f);
    GameObject* c = scene().CreateGameObject("c", b);
    LogCapture log;
    b->SetParent(c);  // a cycle is refused
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SetParent"));
}

TEST_F(SceneTest, MirroringAndRotationComposeDownTheTree) {
    GameObject* body = scene().CreateGameObject("body");
    body->SetLocalScale({-1, 1, 1});
    body->SetLocalPosition({5, 0, 0});
    GameObject* sword = scene().CreateGameObject("sword", body);
    sword->SetLocalPosition({1, 0, 0});
    // The mirrored parent turns the local offset around: 5 + (-1 * 1) = 4.
    EXPECT_FLOAT_EQ(sword->position().x, 4.0f);
    EXPECT_FLOAT_EQ(sword->lossyScale().x, -1.0f);
    sword->SetPosition({0, 3, 0});
    // Setting a world position undoes the parent's offset and then its mirroring: (0 - 5) / -1 =
    // 5.
    EXPECT_FLOAT_EQ(sword->localPosition().x, 5.0f);
}

TEST_F(SceneTest, UnknownComponentTypesAndBrokenReferencesAreLoggedNotFatal) {
    LogCapture log;
    GameObject* root = scene().InstantiateDocument(Json::parse(
        R"({"name": "R", "components": [{"type": "NoSuchThing"},
            {"type": "TestHolder", "target": "Missing/Child"}]})"));
    ASSERT_NE(root, nullptr);
    // The unknown type before it did not stop this component from being added; only its reference
    // stays null.
    EXPECT_FALSE(root->GetComponent<Holder>()->target);
    EXPECT_TRUE(log.Contains("NoSuchThing"));
    EXPECT_TRUE(log.Contains("Missing/Child"));
}

TEST_F(SceneTest, LayerSetsReadAsNamesOrNumbersAndAreWrittenAsNames) {
    struct Case {
        const char* json;
        int bits;
        bool logsError;
    };
    // A list names layers, while a bare number is the mask itself: 33 is bits 0 and 5, the same as
    // [0, "UI"]. In the last case the unknown name and 40, which has no bit in a 32-bit mask, are
    // skipped and logged while UI is still set.
    const Case cases[] = {
        {R"(["UI", "Ignore Raycast"])", (1 << 5) | (1 << 2), false},
        {R"([0, "UI"])", 1 | (1 << 5), false},
        {"33", 33, false},
        {"[]", 0, false},
        {R"(["UI", "NoSuchLayer", 40])", 1 << 5, true},
    };
    for (const Case& c : cases) {
        // The history outlasts a case, so an error logged by an earlier one would otherwise count
        // for this one.
        Log::ClearHistory();
        std::string doc =
            std::string(R"({"components": [{"type": "TestHolder", "layers": )") + c.json + "}]}";
        GameObject* go = scene().InstantiateDocument(Json::parse(doc));
        EXPECT_EQ(go->GetComponent<Holder>()->layers, c.bits) << c.json;
        EXPECT_EQ(Log::Contains("Unknown layer"), c.logsError) << c.json;
    }

    GameObject* go = scene().CreateGameObject("Masked");
    go->AddComponent<Holder>()->layers = (1 << 5) | (1 << 30);
    Json written = DocumentBuilder::SerializeFields(*go->GetComponent<Holder>(), go, nullptr);
    // Bit 30 has no name to write, so it goes out as its number and is not lost.
    EXPECT_EQ(written["layers"], Json::parse(R"(["UI", 30])"));
    EXPECT_EQ(Instantiate(go)->GetComponent<Holder>()->layers, (1 << 5) | (1 << 30));
}

TEST_F(SceneTest, MembersThatDoNotFitKeepTheirDefaultsAndAreLoggedByDocumentAndField) {
    struct Case {
        const char* node;
        const char* logged;
    };
    // 1e39 is past the largest float, about 3.4e38, and 1e12 past a 32-bit int. A scale of -3e38
    // would still fit a float and is refused all the same.
    const Case cases[] = {
        {R"("components": [5])", "doc.json R.components[0]"},
        {R"("components": [{"type": 7}])", "doc.json R.components[0]"},
        {R"("position": [1e39, 0])", "doc.json R.position"},
        {R"("position": [1, "up"])", "doc.json R.position"},
        {R"("scale": -3e38)", "doc.json R.scale"},
        {R"("rotation": "left")", "doc.json R.rotation"},
        {R"("layer": 99)", "Unknown layer: 99"},
        {R"("components": [{"type": "TestHolder", "number": 1e12}])",
         "doc.json R/TestHolder.number"},
        {R"("components": [{"type": "TestHolder", "number": "seven"}])",
         "doc.json R/TestHolder.number"},
        {R"("components": [{"type": "TestHolder", "speed": 1e39}])", "doc.json R/TestHolder.speed"},
        {R"("components": [{"type": "TestHolder", "weights": [1, 1e39]}])",
         "doc.json R/TestHolder.weights"},
        {R"("components": [{"type": "TestHolder", "layers": {"a": 1}}])",
         "doc.json R/TestHolder.layers"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Json doc = Json::parse(std::string(R"({"name": "R", )") + c.node + "}");
        // The last argument is the name that the logged paths begin with.
        GameObject* root = DocumentBuilder::Build(scene(), doc, scene().root(), "doc.json");
        ASSERT_NE(root, nullptr) << c.node;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.node;
        // A value is taken whole or not at all: [1, "up"] must not leave x at 1, nor [1, 1e39] a
        // single weight.
        EXPECT_EQ(root->localPosition().x, 0.0f) << c.node;
        EXPECT_EQ(root->localScale().x, 1.0f) << c.node;
        EXPECT_EQ(root->localRotation(), 0.0f) << c.node;
        EXPECT_EQ(root->layer(), 0) << c.node;
        // The cases that fail outside a TestHolder have none to look at.
        if (Holder* holder = root->GetComponent<Holder>()) {
            EXPECT_EQ(holder->number, 0) << c.node;
            EXPECT_EQ(holder->speed, 0.0f) << c.node;
            EXPECT_TRUE(holder->weights.empty()) << c.node;
        }
    }
}

TEST_F(SceneTest, ATreeDeeperThanAnyMadeIsCutWhereItGetsTooDeep) {
    std::string doc;
    for (int i = 0; i < 200; ++i) {
        doc += R"({"name": "n", "children": [)";
    }
    doc += "{}";
    for (int i = 0; i < 200; ++i) {
        doc += "]}";
    }
    LogCapture log;
    GameObject* root = scene().InstantiateDocument(Json::parse(doc));
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Follows the first child down, counting levels, to find where the builder stopped.
    for (GameObject* go = root; go->childCount() > 0; go = go->GetChild(0)) {
        ++depth;
    }
    EXPECT_LT(depth, 200);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Document nested too deep"));
}
