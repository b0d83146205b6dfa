/*
 * Runs the engine's 2D physics on top of Box2D through whole frames and checks contacts, queries,
 * layers, triggers and shared chunk bodies. PhysicsTest builds blocks and bodies and counts fixed
 * steps; a Recorder on an object logs its callbacks with that count, so a test can check order and
 * timing afterwards. A frame lasts 1/60 s and a fixed step 0.02 s, so 60 frames hold 50 steps and
 * a single frame may hold none. Queries are often made without a frame in between, since they must
 * see changes at once, while contacts need a step. The later fixtures repeat the checks for blocks
 * that share one body per chunk, with fixtures of their own or merged into rectangles.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "engine/EngineComponents.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/CapsuleCollider2D.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

namespace {

// Writes down every contact callback with the fixed step it came in.
class Recorder : public Component {
  public:
    // One callback as it was received. The contact points are copied, so they can be read after
    // the callback has returned, and they are empty for triggers. The collider is a plain pointer
    // and must not be followed once its object is destroyed.
    struct Event {
        char kind;  // E S X: collision enter/stay/exit; e s x: the same for triggers
        long step;
        std::vector<ContactPoint2D> contacts;
        Collider2D* other;
    };
    std::vector<Event> events;
    // Points at the counter of the fixture, which has to outlive this component. While it is null,
    // events are logged with step 0.
    long* stepCounter = nullptr;

    void OnCollisionEnter2D(const Collision2D& c) override { Add('E', c); }
    void OnCollisionStay2D(const Collision2D& c) override { Add('S', c); }
    void OnCollisionExit2D(const Collision2D& c) override { Add('X', c); }
    void OnTriggerEnter2D(Collider2D* other) override { Add('e', other); }
    void OnTriggerStay2D(Collider2D* other) override { Add('s', other); }
    void OnTriggerExit2D(Collider2D* other) override { Add('x', other); }

    int Count(char kind) const {
        int n = 0;
        for (const auto& e : events) {
            n += e.kind == kind;
        }
        return n;
    }
    std::string Kinds() const {
        std::string s;
        for (const auto& e : events) {
            s += e.kind;
        }
        return s;
    }

  private:
    // Checks each collision as it arrives, whatever the test is about: one collider has to belong
    // to the receiver, and the reported object has to be the owner of the other one.
    void Add(char kind, const Collision2D& c) {
        // The receiver's own collider, or one below it riding on its body.
        GameObject* own = c.otherCollider->gameObject();
        EXPECT_TRUE(own == gameObject() || own->IsChildOf(gameObject()));
        EXPECT_EQ(c.collider->gameObject(), c.gameObject);
        events.push_back({kind, stepCounter ? *stepCounter : 0, c.contacts, c.collider});
    }
    void Add(char kind, Collider2D* other) {
        events.push_back({kind, stepCounter ? *stepCounter : 0, {}, other});
    }
};

// Counts fixed steps from the start of a test and offers short ways to build objects. Its helpers
// place an object before they add components to it.
class PhysicsTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        steps = 0;
        // The count goes up before the contact callbacks of the same step are delivered, so a
        // callback in the step after count n is logged with n + 1.
        stepSub = EveryFixedUpdate([this] { ++steps; });
    }
    void TearDown() override {
        // The subscribed function refers to this fixture, so it is dropped while the engine still
        // stands.
        stepSub.Dispose();
        EngineFixture::TearDown();
    }

    // A box of one unit without a rigid body, so it stays where it is put. Layer 8 is the ground
    // layer, which the bodies below collide with.
    GameObject* Block(Vector2 at, int layer = 8, GameObject* parent = nullptr) {
        GameObject* go = scene().CreateGameObject("Block", parent);
        go->SetLayer(layer);
        go->SetPosition(Vector3::From(at));
        go->AddComponent<BoxCollider2D>();
        return go;
    }
    // A rigid body without a shape: it falls but touches nothing until the test adds a collider.
    // Layer 9 is the player's layer.
    GameObject* Body(Vector2 at, int layer = 9) {
        GameObject* go = scene().CreateGameObject("Body");
        go->SetLayer(layer);
        go->SetPosition(Vector3::From(at));
        go->AddComponent<Rigidbody2D>();
        return go;
    }
    Recorder* Record(GameObject* go) {
        auto* r = go->AddComponent<Recorder>();
        r->stepCounter = &steps;
        return r;
    }

    long steps = 0;
    Disposable stepSub;
};

}  // namespace

TEST_F(PhysicsTest, BodyRestingOnABlockSeesAnUpwardNormal) {
    GameObject* ground = Block({0, 0});
    ground->GetComponent<BoxCollider2D>()->SetSize({10, 1});
    Recorder* groundRec = Record(ground);
    GameObject* body = Body({0, 2});
    body->AddComponent<BoxCollider2D>();
    Recorder* rec = Record(body);

    // Two seconds, or 100 fixed steps. The fall of about one unit takes a small part of it, which
    // leaves plenty of steps for the stay callbacks counted below.
    Frames(120);

    EXPECT_EQ(rec->Count('E'), 1);
    EXPECT_GT(rec->Count('S'), 30);
    EXPECT_EQ(rec->Count('X'), 0);
    ASSERT_FALSE(rec->events.empty());
    for (const auto& e : rec->events) {
        ASSERT_FALSE(e.contacts.empty());
        for (const auto& p : e.contacts) {
            EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
            // The contact lies at the top face of the block, half a unit above its centre.
            EXPECT_NEAR(p.point.y, 0.5f, 0.05f);
        }
    }
    // The block sees the same contact from its side.
    ASSERT_FALSE(groundRec->events.empty());
    // A normal points towards the object that receives the callback, so the two sides see opposite
    // signs.
    EXPECT_NEAR(groundRec->events.back().contacts.at(0).normal.y, -1.0f, 1e-3f);
    // Two unit boxes with Box2D's 0.01 skin each, less the allowed 0.005 overlap.
    EXPECT_NEAR(body->position().y, 1.015f, 0.01f);
}

TEST_F(PhysicsTest, WallContactHasAHorizontalNormal) {
    Block({0, 0})->GetComponent<BoxCollider2D>()->SetSize({20, 1});
    Block({3, 1});  // a wall block standing on the ground
    GameObject* body = Body({0, 1.1f});
    // A capsule as wide as it is high is a circle of radius 0.4. It has no flat side or corner
    // that could catch on the ground.
    body->AddComponent<CapsuleCollider2D>()->SetSize({0.8f, 0.8f});
    auto* rb = body->GetComponent<Rigidbody2D>();
    Recorder* rec = Record(body);
    // Only the horizontal speed is set again in each step. The vertical part is passed back as it
    // is, or gravity would have no effect.
    auto drive = EveryFixedUpdate([rb] { rb->SetVelocity({3.0f, rb->velocity().y}); });

    Frames(120);

    bool sawWall = false;
    for (const auto& e : rec->events) {
        // The ground block is centred at x = 0 and the wall at x = 3, so the position is enough to
        // pick out the wall's contacts.
        if (e.other && e.other->gameObject()->position().x == 3.0f) {
            ASSERT_FALSE(e.contacts.empty());
            EXPECT_NEAR(e.contacts[0].normal.x, -1.0f, 1e-3f);
            EXPECT_NEAR(e.contacts[0].normal.y, 0.0f, 1e-3f);
            sawWall = true;
        }
    }
    EXPECT_TRUE(sawWall);
    // The wall's left face is at 3 - 0.5 = 2.5. A circle of radius 0.4 must stop with its centre
    // left of 2.11, where 0.39 allows for a slight overlap.
    EXPECT_LT(body->position().x, 3.0f - 0.5f - 0.39f);
    drive.Dispose();
}

TEST_F(PhysicsTest, TriggerEnterStayExitFireOnceEachStepOnce) {
    GameObject* zone = Block({0, 0}, 13);
    zone->GetComponent<BoxCollider2D>()->SetSize({2, 2});
    zone->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    Recorder* zoneRec = Record(zone);
    GameObject* body = Body({-3, 0});
    body->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    auto* rb = body->GetComponent<Rigidbody2D>();
    // Without gravity the circle crosses on a straight line at constant speed, which makes the
    // number of steps inside the zone predictable.
    rb->SetGravityScale(0);
    rb->SetVelocity({5, 0});
    Recorder* rec = Record(body);

    // Two seconds at 5 units/s carry the body from x = -3 to about 7. It overlaps the zone between
    // x = -1.25 and 1.25.
    Frames(120);  // crosses the zone and leaves it

    for (Recorder* r : {rec, zoneRec}) {
        EXPECT_EQ(r->Count('e'), 1);
        EXPECT_EQ(r->Count('x'), 1);
        EXPECT_EQ(r->Count('E') + r->Count('S') + r->Count('X'), 0);
        std::string kinds = r->Kinds();
        // At least one enter, one stay and one exit. It also guards the front and back calls
        // below, which need a string that is not empty.
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(kinds.front(), 'e');
        EXPECT_EQ(kinds.back(), 'x');
        // Stay on every step in between, one per step.
        for (size_t i = 1; i < r->events.size(); ++i) {
            EXPECT_EQ(r->events[i].step, r->events[i - 1].step + 1);
        }
    }
    // 2.5 units of overlap (zone width plus the circle) at 5 units/s and 50 steps/s.
    EXPECT_NEAR(rec->Count('s'), 25, 2);
    EXPECT_EQ(rec->events.front().other, zone->GetComponent<Collider2D>());
}

TEST_F(PhysicsTest, QueriesRespectLayerMasksAndIgnoreRaycast) {
    GameObject* ground = Block({0, 0}, 8);
    GameObject* hidden = Block({2, 0}, Layers::kIgnoreRaycast);
    GameObject* item = Block({4, 0}, 12);
    uint32_t groundMask = 1u << 8;
    uint32_t itemMask = Layers::GetMask({"Item"});
    ASSERT_EQ(itemMask, 1u << 12);

    EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->gameObject(), ground);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}, 1u << Layers::kIgnoreRaycast)->gameObject(), hidden);
    EXPECT_EQ(Physics2D::OverlapPoint({4, 0}, groundMask), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({4, 0}, itemMask)->gameObject(), item);
    // The box spans x from -0.5 to 4.5 and so reaches all three blocks. The default mask leaves
    // out the ignore-raycast layer, which gives two; only the mask of all layers gives three.
    EXPECT_EQ(Physics2D::OverlapBoxAll({2, 0}, {5, 0.5f}, 0).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapBoxAll({2, 0}, {5, 0.5f}, 0, Physics2D::kAllLayers).size(), 3u);
    // The circle reaches from x = -0.2 to 4.2 and touches every block, but the mask lets only the
    // ground through.
    EXPECT_EQ(Physics2D::OverlapCircleAll({2, 0}, 2.2f, groundMask).size(), 1u);

    auto hits = Physics2D::RaycastAll({-5, 0}, {1, 0}, 20);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject(), ground);
    EXPECT_EQ(hits[1].gameObject(), item);
    // The ray starts at x = -5 and meets the left face of the ground block at -0.5.
    EXPECT_NEAR(hits[0].distance, 4.5f, 0.02f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
    // Cast from the other side, against the order in which the blocks were made. The hits must
    // come sorted by distance and not by creation.
    auto all = Physics2D::RaycastAll({10, 0}, {-1, 0}, 20, Physics2D::kAllLayers);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject(), item);
    EXPECT_EQ(all[1].gameObject(), hidden);
    EXPECT_EQ(all[2].gameObject(), ground);
    EXPECT_LT(all[0].distance, all[1].distance);
    EXPECT_LT(all[1].distance, all[2].distance);
    // With a length of 4 the ray ends at x = -1, half a unit short of the ground block.
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 4.0f));
    // The mask is applied while searching: the ground block lies nearer, but it must not hide the
    // item behind it.
    EXPECT_EQ(Physics2D::Raycast({-5, 0}, {1, 0}, 20, itemMask).gameObject(), item);
    // A ray that starts inside a collider hits it at once.
    auto inside = Physics2D::Raycast({0, 0}, {0, 1}, 5);
    EXPECT_EQ(inside.gameObject(), ground);
    EXPECT_EQ(inside.distance, 0.0f);
}

TEST_F(PhysicsTest, QueriesTestExactShapesNotBoundingBoxes) {
    GameObject* ball = scene().CreateGameObject("Ball");
    ball->SetPosition({10, 0, 0});
    ball->AddComponent<CircleCollider2D>();  // radius 0.5
    // Inside the circle's box, outside the circle.
    EXPECT_EQ(Physics2D::OverlapPoint({10.45f, 0.45f}), nullptr);
    // The nearest corner of this box is (10.4, 0.4), about 0.57 from the centre and so outside the
    // radius of 0.5. For the circle below, the centres are 0.71 apart while the radii add up to
    // 0.65.
    EXPECT_EQ(Physics2D::OverlapBox({10.45f, 0.45f}, {0.1f, 0.1f}, 0), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({10.5f, 0.5f}, 0.15f), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({10.3f, 0.3f}), nullptr);
    // The larger box reaches in to (10.25, 0.25), which is about 0.35 from the centre.
    EXPECT_NE(Physics2D::OverlapBox({10.45f, 0.45f}, {0.4f, 0.4f}, 0), nullptr);
    // A box turned by 45 degrees reaches where the unturned one does not.
    Vector2 c{10.85f, 0.0f};
    // Unturned, the box ends at 10.85 - 0.3 = 10.55, right of the circle's edge at 10.5. Turned,
    // its corner reaches out by half the diagonal, about 0.42, to 10.43.
    EXPECT_EQ(Physics2D::OverlapBox(c, {0.6f, 0.6f}, 0), nullptr);
    EXPECT_NE(Physics2D::OverlapBox(c, {0.6f, 0.6f}, 45), nullptr);
}

TEST_F(PhysicsTest, TriggersAreFoundUnlessQueriesSkipThem) {
    GameObject* zone = Block({0, 0});
    zone->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0})->gameObject(), zone);
    EXPECT_TRUE(Physics2D::Raycast({-3, 0}, {1, 0}, 10));
    // The switch affects overlap queries and raycasts alike. It does not change the collider,
    // which stays a trigger.
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({-3, 0}, {1, 0}, 10));
}

TEST_F(PhysicsTest, RecycledBlockIsFoundWhereItsTransformPutIt) {
    GameObject* poolRoot = scene().CreateGameObject("Pool");
    GameObject* mapRoot = scene().CreateGameObject("Map");
    mapRoot->SetPosition({100, 0, 0});
    GameObject* block = Block({0, 0}, 8, poolRoot);
    ASSERT_EQ(Physics2D::OverlapPoint({0, 0})->gameObject(), block);

    // Back to the pool: hidden.
    block->SetActive(false);
    // Asked before any frame has run: a hidden block has to leave the queries at once, not with
    // the next step.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    Frames(1);

    // Out of the pool: re-parented, placed, shown.
    block->SetParent(mapRoot);
    block->SetLocalPosition({3, 2, 0});
    block->SetActive(true);
    // The old place is checked too, since a body left behind at its former position would answer
    // here. The new one is the map root at 100 plus the local (3, 2).
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    ASSERT_NE(Physics2D::OverlapPoint({103, 2}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({103, 2})->gameObject(), block);

    // Moving an ancestor moves the body; so does re-parenting while active.
    mapRoot->SetPosition({200, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({103, 2}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({203, 2})->gameObject(), block);
    // Without a second argument the local position is kept and the world position changes. Under
    // the pool root at the origin, (3, 2) is also the place in the world.
    block->SetParent(poolRoot);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 2})->gameObject(), block);
    // A step must not write an earlier position of the body back over the transform.
    Frames(2);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 2})->gameObject(), block);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransform) {
    GameObject* platform = Body({0, 0});
    platform->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    platform->AddComponent<BoxCollider2D>();
    // Moved through its transform after the collider was made, so the body has to take over the
    // new place before the query below.
    platform->SetPosition({5, 5, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5})->gameObject(), platform);
    Frames(5);  // a kinematic body without velocity stays put
    EXPECT_EQ(platform->position().x, 5.0f);
    EXPECT_EQ(platform->position().y, 5.0f);
}

TEST_F(PhysicsTest, MirroredScaleMirrorsTheShape) {
    GameObject* go = scene().CreateGameObject("Mirrored");
    go->SetLocalScale({-2, 1, 1});
    auto* box = go->AddComponent<BoxCollider2D>();
    // Scaled by -2, the offset of 0.5 puts the centre at -1, and the width of 1 becomes 2. The box
    // covers x from -2 to 0; without mirroring it would cover 0 to 2.
    box->SetOffset({0.5f, 0});
    EXPECT_NE(Physics2D::OverlapPoint({-1.9f, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0}), nullptr);
    EXPECT_NEAR(box->bounds().center.x, -1.0f, 1e-5f);
    EXPECT_NEAR(box->bounds().size.x, 2.0f, 1e-5f);
    // A mirrored capsule still stands with its round ends up and down.
    auto* capsule = scene().CreateGameObject("Creature")->AddComponent<CapsuleCollider2D>();
    // The scale is changed after the collider was added, so the shape has to follow a later change
    // as well.
    capsule->gameObject()->SetLocalScale({-1, 1, 1});
    EXPECT_NEAR(capsule->bounds().size.x, 0.5f, 1e-5f);
    EXPECT_NEAR(capsule->bounds().size.y, 1.0f, 1e-5f);
    EXPECT_TRUE(capsule->OverlapPoint({0, 0.45f}));
    // Inside the bounds of 0.25 by 0.5 but outside the shape: the upper round end has its centre
    // at (0, 0.25) and a radius of 0.25, while the point is about 0.33 away from it.
    EXPECT_FALSE(capsule->OverlapPoint({0.24f, 0.48f}));
}

TEST_F(PhysicsTest, CapsuleCreatureWalksAcrossTwentyBlocks) {
    for (int x = 0; x < 20; ++x) {
        Block({static_cast<float>(x), 0});
    }
    GameObject* creature = Body({1, 1.5f});
    creature->AddComponent<CapsuleCollider2D>()->SetSize({0.8f, 1.8f});
    auto* rb = creature->GetComponent<Rigidbody2D>();
    // Freezing the rotation is the default. The capsule is more than twice as high as it is wide
    // and would tip over without it.
    ASSERT_TRUE(rb->freezeRotation());
    const float speed = 4.0f;
    float slowest = speed;
    // Both start far outside the expected heights, so the first reading replaces them.
    float lowest = 100, highest = -100;
    auto drive = EveryFixedUpdate([&] { rb->SetVelocity({speed, rb->velocity().y}); });
    Frames(30);  // settle on the row
    auto watch = EveryFixedUpdate([&] {
        // Read before this step's drive: what the last step left of the speed.
        slowest = std::min(slowest, rb->velocity().x);
        lowest = std::min(lowest, creature->position().y);
        highest = std::max(highest, creature->position().y);
    });
    // About 17.5 units at 4 units/s take some 260 frames. The frame limit ends the loop if the
    // creature gets stuck, and the check after it then reports the failure.
    while (creature->position().x < 18.5f && eng->frameCount() < 600) {
        Frames(1);
    }
    EXPECT_GE(creature->position().x, 18.5f);
    // A seam that catches the capsule shows as a drop in speed, even if the creature reaches the
    // end in time.
    EXPECT_GT(slowest, 0.9f * speed);
    EXPECT_LT(highest - lowest, 0.02f);  // no hops over seams
    EXPECT_EQ(creature->rotation(), 0.0f);
    // Both functions refer to local variables of this test, so they are stopped before it returns.
    drive.Dispose();
    watch.Dispose();
}

TEST_F(PhysicsTest, GravityFromSettingsAndTheFixedStep) {
    std::ifstream in(std::string(BLOCKFIELD_SOURCE_ASSETS) + "/settings/physics.json");
    Json settings = Json::parse(in);
    Vector2 configured{settings["gravity"][0].get<float>(), settings["gravity"][1].get<float>()};
    EXPECT_EQ(Physics2D::gravity(), configured);
    EXPECT_LT(configured.y, -9.81f);  // tuned, not the real-world value

    GameObject* body = Body({0, 100});
    body->AddComponent<CircleCollider2D>();
    long before = steps;
    // Started at a height of 100 with nothing below, the body falls freely, so the formulas
    // further down apply without any contact.
    Frames(60);  // one second of 1/60 s frames
    long n = steps - before;
    EXPECT_EQ(n, 50);
    auto* rb = body->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(rb->velocity().y, configured.y * 0.02f * n, 1e-3f);
    // Semi-implicit Euler: the sum of the velocities after each step, times the step.
    float fallen = -configured.y * 0.02f * 0.02f * n * (n + 1) / 2.0f;
    EXPECT_NEAR(body->position().y, 100.0f - fallen, 1e-2f);
    // Half the gravity scale, half the speed gained.
    rb->SetVelocity({0, 0});
    rb->SetGravityScale(0.5f);
    Frames(3);  // 2 or 3 steps
    // Three frames last 0.05 s, which is two and a half steps. The speed is divided by the steps
    // that were counted, so either number gives the same gain per step.
    EXPECT_NEAR(rb->velocity().y / (steps - before - n), configured.y * 0.5f * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhoCollides) {
    ASSERT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 10));  // Player passes Monster
    ASSERT_FALSE(Physics2D::GetIgnoreLayerCollision(9, 8));  // but stands on Ground
    Block({0, 0}, 10);  // a monster-layer box: no floor for the player
    Block({3, 0}, 8);
    GameObject* a = Body({0, 2}, 9);
    a->AddComponent<BoxCollider2D>();
    GameObject* b = Body({3, 2}, 9);
    b->AddComponent<BoxCollider2D>();
    Frames(60);
    // The body has fallen straight through the box at y = 0, while the other one, on the same
    // layer but above ground, has come to rest.
    EXPECT_LT(a->position().y, -1.0f);
    EXPECT_NEAR(b->position().y, 1.015f, 0.01f);

    // Changing the matrix at run time takes effect.
    Physics2D::IgnoreLayerCollision(9, 8);
    // The body already rests on the block when the pair is switched off, so the change has to
    // reach a contact that exists. Half a second is enough to sink well below the resting height
    // of 1.015.
    Frames(30);
    EXPECT_LT(b->position().y, 0.5f);
    // Puts this pair back to what the test found at its start.
    Physics2D::IgnoreLayerCollision(9, 8, false);
}

namespace {

// Destroys the other object, and then itself, when a collision begins.
class Wrecker : public Component {
  public:
    int hits = 0;
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++hits;
        // Both objects are destroyed while the contact is still being delivered, so the delivery
        // must not go on using either of them.
        Destroy(c.gameObject);
        Destroy(gameObject());
    }
    void OnCollisionStay2D(const Collision2D&) override { ADD_FAILURE() << "stay after destroy"; }
};

}  // namespace

TEST_F(PhysicsTest, CallbacksMayDestroyEitherSide) {
    GameObject* ground = Block({0, 0});
    Recorder* groundRec = Record(ground);
    GameObject* body = Body({0, 1.5f});
    body->AddComponent<BoxCollider2D>();
    auto* wrecker = body->AddComponent<Wrecker>();
    Recorder* after = Record(body);  // after the wrecker: must not hear of it any more
    Ref<GameObject> bodyRef = body;
    Ref<GameObject> groundRef = ground;
    Ref<Wrecker> wreckerRef = wrecker;

    Frames(1);
    // One frame at a time: as long as the body lives, no hit may have been counted. The object
    // therefore has to be gone by the end of the frame in which it collided.
    while (bodyRef && eng->frameCount() < 120) {
        ASSERT_EQ(wreckerRef->hits, 0);
        Frames(1);
    }
    EXPECT_FALSE(bodyRef);
    EXPECT_FALSE(groundRef);
    Frames(10);
    // Neither object may leave a shape behind in the physics world after the further frames.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    (void)groundRec;
    (void)after;
}

TEST_F(PhysicsTest, DeactivatedColliderEndsItsContacts) {
    GameObject* zone = Block({0, 0}, 13);
    zone->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    // Placed inside the zone from the start, so the enter comes from the overlap alone and not
    // from a movement into it. Without gravity the body stays there.
    GameObject* body = Body({0, 0});
    body->AddComponent<CircleCollider2D>();
    body->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    Recorder* rec = Record(body);
    Frames(5);
    EXPECT_EQ(rec->Count('e'), 1);
    // Nothing moves apart here. The exit has to be produced by the collider's disappearance, and
    // it still names that collider.
    zone->SetActive(false);
    Frames(2);
    EXPECT_EQ(rec->Count('x'), 1);
    EXPECT_EQ(rec->events.back().other, zone->GetComponent<Collider2D>());
    // A collider that comes back begins a new contact, so a second enter is expected, not a
    // continued stay.
    zone->SetActive(true);
    Frames(2);
    EXPECT_EQ(rec->Count('e'), 2);
}

TEST_F(PhysicsTest, ChildColliderRidesOnItsParentsBody) {
    Block({0, 0})->GetComponent<BoxCollider2D>()->SetSize({10, 1});
    GameObject* creature = Body({0, 3});
    Recorder* rec = Record(creature);
    GameObject* feet = scene().CreateGameObject("Feet", creature);
    feet->SetLocalPosition({0, -0.5f, 0});
    feet->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    // The child has no rigid body of its own and uses the nearest one above it. The contacts of
    // its collider are delivered to the recorder on the parent.
    EXPECT_EQ(feet->GetComponent<Collider2D>()->attachedRigidbody(),
              creature->GetComponent<Rigidbody2D>());
    Frames(90);
    // The feet circle rests on the ground: centre 0.25 above its top face (0.5 + skin).
    EXPECT_NEAR(creature->position().y, 0.5f + 0.01f + 0.25f + 0.5f, 0.01f);
    EXPECT_EQ(rec->Count('E'), 1);
    EXPECT_NEAR(rec->events.back().contacts.at(0).normal.y, 1.0f, 1e-3f);

    // Without the rigid body the child stays where it is, on a static body of its own.
    Destroy(creature->GetComponent<Rigidbody2D>());
    Vector2 at = feet->position().xy();
    Frames(10);
    EXPECT_NE(Physics2D::OverlapPoint(at), nullptr);
    EXPECT_EQ(feet->GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
}

namespace {

// Counts the contacts that begin, with its hooks declared in the ways a component may.
class EnterCounter : public Component {
  public:
    int collisions = 0;
    int triggers = 0;
    // Plain overrides in the class itself. The counters start at zero, so a hook that was missed
    // shows as 0 and one called twice as 2.
    void OnCollisionEnter2D(const Collision2D&) override { ++collisions; }
    void OnTriggerEnter2D(Collider2D*) override { ++triggers; }
};
// Overrides nothing itself: its hooks are the class above's.
class InheritedCounter : public EnterCounter {};
// Hooks that nobody outside the class can name.
class PrivateCounter : public Component {
  public:
    int collisions = 0;
    int triggers = 0;

  private:
    // Overriding a public virtual function with a private one is allowed. A call through the base
    // class still arrives here, because access is checked on the type the call is written with.
    void OnCollisionEnter2D(const Collision2D&) override { ++collisions; }
    void OnTriggerEnter2D(Collider2D*) override { ++triggers; }
};

// On its first stay, gives another object a recorder of its own.
class RecorderGiver : public Component {
  public:
    Ref<GameObject> target;
    long* stepCounter = nullptr;
    Recorder* given = nullptr;
    long givenAt = -1;
    void OnCollisionStay2D(const Collision2D&) override {
        // Gives a recorder only once, although stays come with every step, and does nothing once
        // the target is gone. The component is added in the middle of a delivery, which is the
        // case under test.
        if (!given && target) {
            given = target->AddComponent<Recorder>();
            given->stepCounter = stepCounter;
            givenAt = *stepCounter;
        }
    }
};

}  // namespace

TEST_F(PhysicsTest, ListenersHearWhereverTheirHooksAreDeclared) {
    Block({0, 0})->GetComponent<BoxCollider2D>()->SetSize({10, 1});
    GameObject* zone = Block({0, 3}, 13);
    zone->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    GameObject* body = Body({0, 5});
    body->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    // All three sit on the same body and hear the same two contacts, so they differ only in where
    // their hooks are declared.
    auto* plain = body->AddComponent<EnterCounter>();
    auto* inherited = body->AddComponent<InheritedCounter>();
    auto* hidden = body->AddComponent<PrivateCounter>();

    Frames(120);  // falls through the zone onto the ground

    // Half a unit of ground, a quarter for the box and 0.015 for the skins less the overlap. It
    // confirms that the fall is over before the counts are checked.
    ASSERT_NEAR(body->position().y, 0.765f, 0.02f);
    EXPECT_EQ(plain->collisions, 1);
    EXPECT_EQ(plain->triggers, 1);
    EXPECT_EQ(inherited->collisions, 1);
    EXPECT_EQ(inherited->triggers, 1);
    EXPECT_EQ(hidden->collisions, 1);
    EXPECT_EQ(hidden->triggers, 1);
}

TEST_F(PhysicsTest, AListenerAddedToAContactNobodyHeardHearsItFromTheNextDeliveryOn) {
    // Two bodies at rest on the ground, long enough that their contacts are old and nobody
    // has listened to them.
    Block({0, 0})->GetComponent<BoxCollider2D>()->SetSize({20, 1});
    GameObject* first = Body({-4, 1.2f});
    first->AddComponent<BoxCollider2D>();
    GameObject* second = Body({4, 1.2f});
    second->AddComponent<BoxCollider2D>();
    // A second and a half is 75 steps, enough for the short fall and a long rest.
    Frames(90);

    // Added between frames: heard from the next step.
    Recorder* rec = Record(first);
    long addedAt = steps;
    // Added by a callback: heard from the delivery after it, in this step or the next.
    auto* giver = second->AddComponent<RecorderGiver>();
    giver->target = first;
    giver->stepCounter = &steps;
    Frames(10);

    ASSERT_NE(giver->given, nullptr);
    for (Recorder* r : {rec, giver->given}) {
        ASSERT_FALSE(r->events.empty());
        // The beginning of the contact is past, so a late listener hears stays only. An enter at
        // this point would be a false one.
        EXPECT_EQ(r->Count('S'), static_cast<int>(r->events.size())) << r->Kinds();
        for (size_t i = 0; i < r->events.size(); ++i) {
            const auto& e = r->events[i];
            if (i > 0) {
                EXPECT_EQ(e.step, r->events[i - 1].step + 1);
            }
            // The points and normal have to be there from the first delivery on, although nobody
            // needed them before.
            ASSERT_FALSE(e.contacts.empty()) << "step " << e.step;
            EXPECT_NEAR(e.contacts[0].normal.y, 1.0f, 1e-3f);
        }
    }
    EXPECT_EQ(rec->events.front().step, addedAt + 1);
    // Whether the new recorder is served in the same step depends on which of the two bodies has
    // its contacts delivered first, so both outcomes are accepted.
    EXPECT_LE(giver->given->events.front().step, giver->givenAt + 1);
}

TEST_F(PhysicsTest, AColliderMovedOntoABodyIsHeardByThatBodysObject) {
    Block({0, 0})->GetComponent<BoxCollider2D>()->SetSize({20, 1});
    // Starts just above the resting height of 1.015, so the body settles at once and hardly moves
    // against the box beside it.
    GameObject* resting = Body({0, 1.02f});
    resting->AddComponent<BoxCollider2D>();
    // A static box touching the resting body's side; nobody listens to their contact.
    GameObject* side = Block({1.0f, 1.02f});
    Frames(60);
    GameObject* carrier = Body({5, 5});
    // A kinematic body is not pulled down by gravity, so the carrier stays at (5, 5), far from the
    // other objects.
    carrier->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    Recorder* rec = Record(carrier);
    Frames(5);
    ASSERT_TRUE(rec->events.empty());

    // Under the carrier the box rides on its body, and the carrier's object hears of it.
    side->SetParent(carrier, true);
    ASSERT_EQ(side->GetComponent<Collider2D>()->attachedRigidbody(),
              carrier->GetComponent<Rigidbody2D>());
    Frames(5);
    ASSERT_FALSE(rec->events.empty());
    EXPECT_EQ(rec->events.front().other, resting->GetComponent<Collider2D>());
    EXPECT_NEAR(std::fabs(rec->events.back().contacts.at(0).normal.x), 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, ComponentsComeFromDocuments) {
    // The types have to be registered before a document names them, since the registry finds them
    // by that name.
    RegisterEngineComponents();
    for (const char* name :
         {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "CapsuleCollider2D"}) {
        EXPECT_TRUE(ComponentRegistry::Instance().Has(name)) << name;
    }
    Json doc = Json::parse(R"({
        "name": "Creature", "layer": "Monster", "position": [0, 5],
        "components": [
            {"type": "CapsuleCollider2D", "size": [0.8, 1.6], "direction": "Vertical"},
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 2.0,
             "freezeRotation": false}
        ]})");
    GameObject* go = scene().InstantiateDocument(doc);
    auto* rb = go->GetComponent<Rigidbody2D>();
    auto* capsule = go->GetComponent<CapsuleCollider2D>();
    // Both pointers are needed below. The document lists the collider before the rigid body, and
    // the two must still end up attached to each other.
    ASSERT_TRUE(rb && capsule);
    EXPECT_EQ(go->layer(), 10);
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(rb->gravityScale(), 2.0f);
    // The default is true, so this shows that the value was read from the document.
    EXPECT_FALSE(rb->freezeRotation());
    EXPECT_EQ(capsule->attachedRigidbody(), rb);
    EXPECT_NEAR(capsule->bounds().size.y, 1.6f, 1e-5f);
    // The capsule is centred at y = 5 and 1.6 high, so it reaches up to 5.8. The point would miss
    // a capsule of the default height of 1, which ends at 5.5.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 5.75f}, Physics2D::kAllLayers), capsule);

    GameObject* copy = scene().Instantiate(go, nullptr, {4, 5, 0});
    // The copy has to have a collider in the physics world at its own place, not merely copied
    // fields.
    EXPECT_EQ(Physics2D::OverlapPoint({4, 5.75f})->gameObject(), copy);
    EXPECT_EQ(copy->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);
}

// Blocks of the world share one static body per chunk, with fixtures of their own or merged
// into their chunk's rectangles; everything a creature or a query sees must stay as it was
// with a body per block.
GameObject* MakeWorldBlock(Scene& scene, Vector2 at, int layer, bool merged) {
    GameObject* go = scene.CreateGameObject("Block");
    go->SetLayer(layer);
    go->SetPosition(Vector3::From(at));
    auto* box = go->AddComponent<BoxCollider2D>();
    // The body is shared in both cases. The second flag only chooses whether the block keeps a
    // fixture of its own or becomes part of a rectangle.
    box->SetSharesChunkBody(true);
    box->SetMergesInChunk(merged);
    return go;
}

// Runs each of its tests twice, once for each value of the parameter, which is passed on as the
// merged flag. A difference between the two ways of building a chunk then shows as a failure of
// one variant.
class ChunkBodyTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {
  protected:
    GameObject* WorldBlock(Vector2 at, int layer = 8) {
        return MakeWorldBlock(scene(), at, layer, GetParam());
    }
    // The world is looked up at each call and must exist, so this is for use inside a running
    // test.
    PhysicsWorld& physics() { return *PhysicsWorld::Current(); }
};

TEST_P(ChunkBodyTest, BlocksShareABodyPerChunkAndQueriesAnswerWithTheBlock) {
    // 40 blocks across the border of two chunks.
    std::vector<GameObject*> row;
    for (int x = 0; x < 40; ++x) {
        row.push_back(WorldBlock({static_cast<float>(x - 8), 0}));
    }
    // Chunks are 16 units wide. The blocks run from x = -8 to 31, so the first eight fall into the
    // chunk from -16, the next sixteen into the one from 0 and the rest into the one from 16.
    EXPECT_EQ(physics().chunkBodyCount(), 3u);  // x from -16, from 0 and from 16
    EXPECT_EQ(physics().world().GetBodyCount(), 3);
    for (int x = 0; x < 40; ++x) {
        Vector2 at{static_cast<float>(x - 8), 0.2f};
        Collider2D* hit = Physics2D::OverlapPoint(at);
        ASSERT_NE(hit, nullptr) << x;
        EXPECT_EQ(hit->gameObject(), row[x]);
        EXPECT_EQ(hit, row[x]->GetComponent<Collider2D>());
        // The shared body is an inner matter of the physics world and must not show up as a rigid
        // body of the block.
        EXPECT_EQ(hit->attachedRigidbody(), nullptr);
    }
    auto hits = Physics2D::RaycastAll({-8.2f, 3}, {0, -1}, 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject(), row[0]);
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-4f);
    // The bounds are those of this one block, centred at 20 - 8 = 12, and not those of its body or
    // rectangle.
    EXPECT_NEAR(row[20]->GetComponent<Collider2D>()->bounds().center.x, 12.0f, 1e-5f);
    // The box spans x from -1.25 to 1.25 and touches the blocks at -1, 0 and 1. They lie in two
    // chunks, and each is reported once.
    EXPECT_EQ(Physics2D::OverlapBoxAll({0, 0}, {2.5f, 0.5f}, 0).size(), 3u);

    // A chunk body goes with its last block.
    for (int x = 0; x < 8; ++x) {
        // These are the blocks from x = -8 to -1, all that the chunk from -16 holds. The count and
        // the query below must follow without a frame in between.
        Destroy(row[x]);
    }
    EXPECT_EQ(physics().chunkBodyCount(), 2u);
    EXPECT_EQ(Physics2D::OverlapPoint({-5, 0}), nullptr);
}

TEST_P(ChunkBodyTest, RestingAndWallContactsKeepTheirNormals) {
    for (int x = -5; x <= 5; ++x) {
        WorldBlock({static_cast<float>(x), 0});
    }
    GameObject* wall = WorldBlock({3, 1});
    Recorder* wallRec = Record(wall);
    GameObject* body = Body({0, 2});
    body->AddComponent<CapsuleCollider2D>()->SetSize({0.8f, 0.8f});
    auto* rb = body->GetComponent<Rigidbody2D>();
    Recorder* rec = Record(body);
    Frames(40);
    ASSERT_FALSE(rec->events.empty());
    EXPECT_EQ(rec->events.front().kind, 'E');
    EXPECT_NEAR(rec->events.back().contacts.at(0).normal.y, 1.0f, 1e-3f);
    // Top of the block, one skin and the radius of 0.4 add up to 0.91.
    EXPECT_NEAR(body->position().y, 0.5f + 0.01f + 0.4f, 0.01f);

    auto drive = EveryFixedUpdate([rb] { rb->SetVelocity({3.0f, rb->velocity().y}); });
    Frames(90);
    drive.Dispose();
    bool sawWall = false;
    for (const auto& e : rec->events) {
        // Contacts with the floor blocks are left out by comparing colliders, and exits because
        // the contact points are read next.
        if (e.other == wall->GetComponent<Collider2D>() && e.kind != 'X') {
            ASSERT_FALSE(e.contacts.empty());
            EXPECT_NEAR(e.contacts[0].normal.x, -1.0f, 1e-3f);
            sawWall = true;
        }
    }
    EXPECT_TRUE(sawWall);
    // The wall block hears of it on its own object, the normal pointing at itself.
    ASSERT_FALSE(wallRec->events.empty());
    EXPECT_EQ(wallRec->events.front().other, body->GetComponent<Collider2D>());
    EXPECT_NEAR(wallRec->events.back().contacts.at(0).normal.x, 1.0f, 1e-3f);
}

TEST_P(ChunkBodyTest, CapsuleCreatureWalksAcrossTwentyBlocksOverAChunkBorder) {
    for (int x = 6; x < 26; ++x) {
        WorldBlock({static_cast<float>(x), 0});
    }
    GameObject* creature = Body({7, 1.5f});
    creature->AddComponent<CapsuleCollider2D>()->SetSize({0.8f, 1.8f});
    auto* rb = creature->GetComponent<Rigidbody2D>();
    const float speed = 4.0f;
    float slowest = speed;
    float lowest = 100, highest = -100;
    auto drive = EveryFixedUpdate([&] { rb->SetVelocity({speed, rb->velocity().y}); });
    Frames(30);
    auto watch = EveryFixedUpdate([&] {
        slowest = std::min(slowest, rb->velocity().x);
        lowest = std::min(lowest, creature->position().y);
        highest = std::max(highest, creature->position().y);
    });
    // The row covers x from 6 to 25, so the walk from 7 to 24.5 crosses the chunk border at 16.
    // The frame limit keeps a stuck creature from looping for ever.
    while (creature->position().x < 24.5f && eng->frameCount() < 600) {
        Frames(1);
    }
    EXPECT_GE(creature->position().x, 24.5f);
    EXPECT_GT(slowest, 0.9f * speed);
    EXPECT_LT(highest - lowest, 0.02f);
    drive.Dispose();
    watch.Dispose();
}

TEST_P(ChunkBodyTest, TriggerBlockReportsEnterAndExitOnce) {
    GameObject* zone = WorldBlock({0, 0}, 13);
    // Turned into a trigger after it joined the chunk, so from then on it must not act as a solid
    // part of it.
    zone->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    Recorder* zoneRec = Record(zone);
    GameObject* body = Body({-3, 0});
    body->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    auto* rb = body->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({5, 0});
    // Both sides are recorded, because the block has to hear of the contact although the body it
    // belongs to is the chunk's.
    Recorder* rec = Record(body);
    Frames(120);
    for (Recorder* r : {rec, zoneRec}) {
        EXPECT_EQ(r->Count('e'), 1);
        EXPECT_EQ(r->Count('x'), 1);
        EXPECT_EQ(r->Count('E') + r->Count('S') + r->Count('X'), 0);
    }
    EXPECT_EQ(rec->events.front().other, zone->GetComponent<Collider2D>());
}

TEST_P(ChunkBodyTest, BreakingOrPlacingABlockChangesOnlyItsChunk) {
    for (int x = -2; x <= 2; ++x) {
        WorldBlock({static_cast<float>(x), 0});
    }
    // Fetched through a query, which has to name the single block at the origin even when it is
    // part of a rectangle.
    GameObject* under = Physics2D::OverlapPoint({0, 0})->gameObject();
    GameObject* body = Body({0, 1.2f});
    body->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
    Frames(120);  // settled, and asleep by now
    // Half a unit of ground, 0.4 for the box and about 0.02 for the two skins make 0.92.
    ASSERT_NEAR(body->position().y, 0.92f, 0.02f);

    // Broken: the block leaves, the body under which it lay falls through the gap.
    under->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_NE(Physics2D::OverlapPoint({1, 0}), nullptr);
    Frames(30);
    EXPECT_LT(body->position().y, 0.0f);

    // Placed again somewhere else: found there, and a body resting on it stays up.
    under->SetPosition({0, -6, 0});
    under->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0, -6})->gameObject(), under);
    Frames(90);
    EXPECT_NEAR(body->position().y, -6.0f + 0.92f, 0.02f);

    // Moved into another chunk, the block goes to that chunk's body.
    size_t chunks = physics().chunkBodyCount();
    // x = 40 lies in the chunk from 32, which held nothing before. The block was alone in the
    // chunk below y = 0, so the count stays the same.
    under->SetPosition({40, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({40, 0})->gameObject(), under);
    EXPECT_EQ(Physics2D::OverlapPoint({0, -6}), nullptr);
    EXPECT_EQ(physics().chunkBodyCount(), chunks);  // one chunk emptied, one began
}

TEST_P(ChunkBodyTest, BlockPlacedUnderASleepingBodyWakesIt) {
    WorldBlock({0, 0})->GetComponent<BoxCollider2D>()->SetSize({10, 1});
    GameObject* body = Body({0, 1.2f});
    body->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
    Frames(120);
    auto* rb = body->GetComponent<Rigidbody2D>();
    ASSERT_FALSE(rb->IsAwake());
    // Kept to compare with later, since the test only asks that the body is moved and not in which
    // direction.
    float restingY = body->position().y;
    // A block placed where the body rests pushes it out, as a block of its own would.
    WorldBlock({0, 1});
    // Checked before any frame runs: placing the block has to wake the body by itself.
    EXPECT_TRUE(rb->IsAwake());
    Frames(30);
    EXPECT_GT(std::abs(body->position().y - restingY), 0.1f);
}

TEST_P(ChunkBodyTest, ACreatureWalkingOverARowTouchesEveryBlockWithUpwardNormals) {
    // What a row of harmful blocks relies on: each block hears a contact of its own begin.
    std::vector<Recorder*> row;
    for (int x = 0; x < 30; ++x) {
        // The index in the row equals the block's x, which the checks below rely on.
        row.push_back(Record(WorldBlock({static_cast<float>(x), 0})));
    }
    GameObject* creature = Body({1, 1.5f});
    creature->AddComponent<CapsuleCollider2D>()->SetSize({0.8f, 1.8f});
    auto* rb = creature->GetComponent<Rigidbody2D>();
    Recorder* rec = Record(creature);
    auto drive = EveryFixedUpdate([rb] { rb->SetVelocity({4.0f, rb->velocity().y}); });
    while (creature->position().x < 28.0f && eng->frameCount() < 600) {
        Frames(1);
    }
    drive.Dispose();
    // The walk begins on block 1 and ends near block 28. Only blocks that were both reached and
    // left again can have an enter and an exit.
    for (int x = 2; x < 27; ++x) {
        SCOPED_TRACE(x);
        EXPECT_GE(row[x]->Count('E'), 1);
        EXPECT_GE(row[x]->Count('X'), 1);
        for (const auto& e : row[x]->events) {
            EXPECT_EQ(e.other, creature->GetComponent<Collider2D>());
            for (const auto& p : e.contacts) {
                // Seams tilt a normal by a hair at most.
                EXPECT_LT(p.normal.y, -0.98f);
                // Half a block plus a little slack. A point further away would belong to a
                // neighbour and would have been credited to the wrong block.
                EXPECT_NEAR(p.point.x, static_cast<float>(x), 0.6f);
            }
        }
    }
    for (const auto& e : rec->events) {
        for (const auto& p : e.contacts) {
            EXPECT_GT(p.normal.y, 0.98f);
        }
    }
}

TEST_P(ChunkBodyTest, SensorFallingThroughBlocksMeetsEachOnce) {
    std::vector<GameObject*> column;
    for (int y = 0; y < 20; ++y) {
        column.push_back(WorldBlock({0, static_cast<float>(-y)}));
    }
    GameObject* body = Body({0, 3});
    // The sensor spans 0.6 units and touches two blocks at once near a seam. Enters and exits of
    // neighbours therefore interleave and are counted per block below.
    body->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    body->GetComponent<CircleCollider2D>()->SetIsTrigger(true);
    Recorder* rec = Record(body);
    Frames(150);
    // The last block ends at y = -19.5. Below -21 the sensor has left the whole column, so the
    // last exit has been delivered too.
    ASSERT_LT(body->position().y, -21.0f);
    for (GameObject* block : column) {
        int enters = 0, exits = 0;
        for (const auto& e : rec->events) {
            enters += e.kind == 'e' && e.other->gameObject() == block;
            exits += e.kind == 'x' && e.other->gameObject() == block;
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
    }
    EXPECT_EQ(rec->Count('E') + rec->Count('S') + rec->Count('X'), 0);
}

TEST_P(ChunkBodyTest, IgnoredLayerLetsABodyThroughThoseBlocksOnly) {
    Physics2D::IgnoreLayerCollision(9, 10);
    for (int x = -3; x <= 3; ++x) {
        // The two rows differ in layer only. The body, on layer 9, has to fall through the upper
        // one and be held by the lower one.
        WorldBlock({static_cast<float>(x), 0}, 10);
        WorldBlock({static_cast<float>(x), -4}, 8);
    }
    GameObject* body = Body({0, 1.5f});
    body->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
    Frames(120);
    EXPECT_NEAR(body->position().y, -4.0f + 0.92f, 0.02f);
    Physics2D::IgnoreLayerCollision(9, 10, false);
}

// Bool yields false and true, and the function below turns them into readable suffixes for the
// test names.
INSTANTIATE_TEST_SUITE_P(OwnOrMerged, ChunkBodyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Merged" : "OwnFixtures";
                         });

// Blocks merged into their chunk's rectangles.
class MergedCellTest : public PhysicsTest {
  protected:
    GameObject* Cell(Vector2 at, int layer = 8) { return MakeWorldBlock(scene(), at, layer, true); }
    PhysicsWorld& physics() { return *PhysicsWorld::Current(); }
    // Counts the fixtures of every body in the Box2D world, moving ones included. It tells the
    // number of chunk shapes only while no other body has a collider.
    int FixtureCount() {
        int n = 0;
        for (b2Body* b = physics().world().GetBodyList(); b; b = b->GetNext()) {
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                ++n;
            }
        }
        return n;
    }
};

TEST_F(MergedCellTest, ChunksBecomeFewRectanglesAndChangesLandTogether) {
    std::vector<std::vector<GameObject*>> rows(3);
    for (int y = 0; y < 3; ++y) {
        for (int x = -8; x < 32; ++x) {
            rows[y].push_back(Cell({static_cast<float>(x), static_cast<float>(y)}));
        }
    }
    // Two frames last about 0.033 s and so hold at least one fixed step, in which the merged
    // shapes are built.
    Frames(2);
    // One rectangle per chunk: x from -16, from 0 and from 16.
    EXPECT_EQ(physics().chunkShapes().rectangleCount(), 3u);
    EXPECT_EQ(FixtureCount(), 3);
    EXPECT_EQ(physics().chunkBodyCount(), 3u);

    // Five blocks of the top row broken and one put on top in the same frame: the queries see
    // it at once, the shapes follow with the next step.
    for (int x = 5; x < 10; ++x) {
        // The rows begin at x = -8, so a block's index is its x plus 8.
        rows[2][x + 8]->SetActive(false);
    }
    GameObject* top = Cell({12, 3});
    EXPECT_EQ(Physics2D::OverlapPoint({7, 2}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({12, 3})->gameObject(), top);
    EXPECT_EQ(Physics2D::OverlapPoint({10, 2})->gameObject(), rows[2][18]);
    Frames(2);
    // Chunk 0: two full rows, the top row's two runs, the block on top.
    EXPECT_EQ(physics().chunkShapes().rectangleCount(), 6u);

    // A body dropped into the gap falls in; one dropped on the new block stays on it.
    GameObject* inGap = Body({7, 5});
    inGap->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
    GameObject* onTop = Body({12, 5});
    onTop->AddComponent<BoxCollider2D>()->SetSize({0.8f, 0.8f});
    Frames(90);
    // The floor of the gap is the middle row at y = 1, and the resting height above a block's
    // centre is 0.92.
    EXPECT_NEAR(inGap->position().y, 1.0f + 0.92f, 0.02f);
    EXPECT_NEAR(onTop->position().y, 3.0f + 0.92f, 0.02f);
}

TEST_F(MergedCellTest, QueriesAnswerAsBlocksOfTheirOwnWould) {
    // The same uneven ground twice: merged, and with a fixture per block 1000 units away.
    constexpr float kAway = 1000.0f;
    // Each pair holds the merged block and its twin. The position in this list is the common name
    // under which answers from both places are compared.
    std::vector<std::pair<GameObject*, GameObject*>> blocks;
    for (int x = -6; x < 30; ++x) {
        // The remainder takes the sign of x. For x = 3 it is 21 % 5 = 1 and the column is 4 high;
        // for x = -2 it is -14 % 5 = -4, the height is -1 and the column stays empty.
        int height = 3 + (x * 7 % 5);
        for (int y = 0; y < height; ++y) {
            if ((x + y) % 9 == 4) {
                continue;  // a few holes
            }
            Vector2 at{static_cast<float>(x), static_cast<float>(y - 4)};
            blocks.emplace_back(Cell(at),
                                MakeWorldBlock(scene(), at + Vector2{kAway, 0}, 8, false));
        }
    }
    Frames(1);
    // Turns a collider into its index in the list, or -1 for null and for anything that is not a
    // merged block. Two misses therefore compare as equal, while a block from the wrong copy does
    // not.
    auto merged = [&](Collider2D* c) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (c && c->gameObject() == blocks[i].first) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    auto own = [&](Collider2D* c) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (c && c->gameObject() == blocks[i].second) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // Overlap queries are compared as sets: sorting the indices removes any difference in order
    // but keeps duplicates, so a block reported twice would still be noticed.
    auto sorted = [](std::vector<Collider2D*> found, auto index) {
        std::vector<int> out;
        for (Collider2D* c : found) {
            out.push_back(index(c));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // A fixed seed, so that a failure comes back on the next run. The trace below prints the point
    // it happened at.
    std::mt19937 rng(11);
    // The range reaches past the ground on all sides, so that misses and partial overlaps are
    // tried as well as hits.
    std::uniform_real_distribution<float> x(-8.0f, 32.0f), y(-6.0f, 4.0f), unit(0.0f, 1.0f);
    Vector2 away{kAway, 0};
    for (int i = 0; i < 300; ++i) {
        Vector2 p{x(rng), y(rng)};
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(merged(Physics2D::OverlapPoint(p)), own(Physics2D::OverlapPoint(p + away)));
        Vector2 size{unit(rng) * 3.0f, unit(rng) * 3.0f};
        float angle = unit(rng) * 90.0f;
        EXPECT_EQ(sorted(Physics2D::OverlapBoxAll(p, size, angle), merged),
                  sorted(Physics2D::OverlapBoxAll(p + away, size, angle), own));
        float radius = unit(rng) * 2.0f;
        EXPECT_EQ(sorted(Physics2D::OverlapCircleAll(p, radius), merged),
                  sorted(Physics2D::OverlapCircleAll(p + away, radius), own));
        // Radians over a full turn, for cos and sin, while the box angle above is in degrees.
        float turn = unit(rng) * 6.2832f;
        Vector2 dir{std::cos(turn), std::sin(turn)};
        float length = unit(rng) * 12.0f;
        auto a = Physics2D::RaycastAll(p, dir, length);
        auto b = Physics2D::RaycastAll(p + away, dir, length);
        // Has to be an assertion that ends the test: the loop below uses one index for both lists.
        ASSERT_EQ(a.size(), b.size());
        for (size_t h = 0; h < a.size(); ++h) {
            // Compared in order, unlike the overlaps, since the hits of a ray come sorted by
            // distance.
            EXPECT_EQ(merged(a[h].collider), own(b[h].collider));
            EXPECT_NEAR(a[h].distance, b[h].distance, 1e-3f);
            EXPECT_NEAR(a[h].normal.x, b[h].normal.x, 1e-3f);
            EXPECT_NEAR(a[h].normal.y, b[h].normal.y, 1e-3f);
            // Near 1000 neighbouring floats lie about 0.0001 apart, so results from the far copy
            // are rounder and need some tolerance.
            EXPECT_NEAR(a[h].point.x + kAway, b[h].point.x, 1e-2f);
        }
    }
}

TEST_F(MergedCellTest, CreaturesSlideAlongLongFloorsAndWallsWithoutCatching) {
    // A floor three blocks deep over four chunk borders, a wall 40 blocks high over two.
    for (int x = 0; x < 70; ++x) {
        for (int y = -2; y <= 0; ++y) {
            Cell({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    // The wall stands just beyond the floor's last block at x = 69, and its face is at 69.5.
    for (int y = 1; y <= 40; ++y) {
        Cell({70, static_cast<float>(y)});
    }
    GameObject* creature = Body({1, 1.5f});
    creature->AddComponent<CapsuleCollider2D>()->SetSize({0.8f, 1.8f});
    auto* rb = creature->GetComponent<Rigidbody2D>();
    auto drive = EveryFixedUpdate([rb] { rb->SetVelocity({4.0f, rb->velocity().y}); });
    Frames(20);
    float slowest = 4.0f, lowest = 100, highest = -100;
    auto watch = EveryFixedUpdate([&] {
        slowest = std::min(slowest, rb->velocity().x);
        lowest = std::min(lowest, creature->position().y);
        highest = std::max(highest, creature->position().y);
    });
    // 65 units at 4 units/s take about 975 frames, so the limit of 1500 is reached only by a
    // creature that got stuck. The walk ends before the wall.
    while (creature->position().x < 66.0f && eng->frameCount() < 1500) {
        Frames(1);
    }
    // Stopped before the creature is lifted, or the jump in height would spoil the lowest and
    // highest values.
    watch.Dispose();
    EXPECT_GE(creature->position().x, 66.0f);
    EXPECT_GT(slowest, 0.9f * 4.0f);
    EXPECT_LT(highest - lowest, 0.02f);

    // Lifted high and pushed against the wall without friction, it falls along it: no seam
    // catches it or throws it back.
    creature->GetComponent<CapsuleCollider2D>()->SetFriction(0.0f);
    // The old drive has to end first. Otherwise two functions would set different speeds in the
    // same step.
    drive.Dispose();
    drive = EveryFixedUpdate([rb] { rb->SetVelocity({1.0f, rb->velocity().y}); });
    // The wall's centre less half a block, one skin and the capsule's radius: 69.09, the place
    // where the creature just touches.
    const float againstWall = 70.0f - 0.5f - 0.01f - 0.4f;
    creature->SetPosition({againstWall, 39.0f, 0});
    // Clears the speed left from the walk, so that the fall begins from rest as previousVy
    // assumes.
    rb->SetVelocity({});
    float previousVy = 0.0f;
    float farthest = 0.0f;
    bool caught = false;
    auto fall = EveryFixedUpdate([&] {
        // Near the ground the landing stops the fall rightly, so only readings above y = 3 count.
        if (creature->position().y > 3.0f) {
            // While falling, the vertical speed becomes more negative with each step. A rise means
            // that something held the creature or pushed it up.
            caught = caught || rb->velocity().y > previousVy + 1e-3f;
            farthest = std::max(farthest, std::abs(creature->position().x - againstWall));
        }
        previousVy = rb->velocity().y;
    });
    Frames(200);
    fall.Dispose();
    drive.Dispose();
    // Standing on the floor, its centre is at about 0.5 + 0.01 + 0.9 = 1.41, so anything below 2.5
    // means it came all the way down.
    EXPECT_LT(creature->position().y, 2.5f);
    EXPECT_FALSE(caught);
    // A seam could also push the creature sideways off the wall without slowing the fall, which
    // the speed check would miss.
    EXPECT_LT(farthest, 0.02f);
}
