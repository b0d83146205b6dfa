// The one Box2D world of an engine, run as the first engine module. Per fixed step: the world
// steps, dynamic bodies write their pose back to their objects, then contacts are compared with
// the previous step's and reach components as enter / stay / exit.
//
// Colliders that share chunk bodies (the world's blocks) put their fixtures on one static body per
// square chunk of the world instead of a body each: Box2D's step walks every body, while a static
// fixture costs only its place in the broad phase, so the step follows the moving bodies and not
// the size of the world. A chunk body lives while colliders use it. Colliders that merge into
// their chunk go further: their unit cells become a few rectangles there (ChunkShapeSet), and
// contacts with a rectangle reach the collider of the cell each contact point lies in.
//
// Contacts are tracked per collider pair (a capsule's three fixtures make one pair), keyed by
// collider ids that are never reused, and held through Ref<> so that a callback destroying
// either side is noticed before the next delivery. Pairs are visited in Box2D's contact-list
// order, which keeps runs reproducible; enter and stay come before exit.
//
// This runs for every touching pair every step, so it allocates nothing once warm: the pair
// lists, their index and the contact points keep their capacity, and a pair that goes on
// touching hands its Refs on to the next step instead of making new ones. Within a step raw
// pointers are enough for the rest: a destroyed object or component stays in memory until
// the end of the frame, so checking that it is alive before each call is safe.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/ContactPairIndex.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/PhysicsSettings.hpp"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;
struct b2AABB;

namespace engine {

class ChunkShapeSet;
class Collider2D;
class Component;
class Rigidbody2D;

class PhysicsWorld : public EngineModule {
  public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    ~PhysicsWorld() override;

    // The running engine's world; null without an engine.
    static PhysicsWorld* Current();

    void FixedStep(float dt) override;

    b2World& world() { return *world_; }
    PhysicsSettings& settings() { return settings_; }
    const PhysicsSettings& settings() const { return settings_; }
    Vector2 gravity() const { return settings_.gravity; }
    void SetGravity(Vector2 gravity);

    // The collider a fixture belongs to.
    static Collider2D* ColliderOf(const b2Fixture* fixture);

    // Touching collider pairs after the last step (tests and benchmarks).
    size_t touchingPairCount() const { return previous_.size(); }

    // Side of a chunk in world units.
    static constexpr int kChunkSize = 16;
    size_t chunkBodyCount() const { return chunks_.size(); }
    ChunkShapeSet& chunkShapes() { return *chunkShapes_; }
    const ChunkShapeSet& chunkShapes() const { return *chunkShapes_; }

  private:
    friend class ChunkShapeSet;
    friend class Collider2D;
    friend class Rigidbody2D;
    class LayerFilter;

    enum class Phase { Enter, Stay, Exit };
    static constexpr int32_t kNoPoint = -1;
    struct ContactPair {
        Ref<Collider2D> a, b;  // a has the lower id
        // The same, for the step that found the pair: in memory until the frame ends.
        Collider2D* foundA = nullptr;
        Collider2D* foundB = nullptr;
        bool trigger = false;
        bool touchedBefore = false;  // in the previous step's list too: a stay, not an enter
        bool touchesStill = false;   // (previous step's list) found again: no exit
        // Whether each side has listeners, as of ListenerStamp() == listenersSeenAt; carried
        // from step to step, so that a block nobody hears is not even looked at.
        bool aListens = false, bListens = false;
        uint64_t listenersSeenAt = 0;
        // This step's points, a chain in points_; normals point from a to b.
        int32_t firstPoint = kNoPoint, lastPoint = kNoPoint;
    };
    struct PointLink {
        ContactPoint2D point;
        int32_t next = kNoPoint;
    };

    b2Body* CreateBody(int b2Type, Vector2 position, float degrees);
    void DestroyBody(b2Body* body);
    // The chunk body for a world point, counted as one more user; released by its users.
    b2Body* AcquireChunkBody(Vector2 at);
    void ReleaseChunkBody(b2Body* body);
    static bool ChunkHolds(const b2Body* body, Vector2 at);
    // Proxies made or moved since the last step wait in Box2D's move buffer, which every proxy
    // removal scans; many removals before a step would be quadratic, so the buffer is drained
    // first (it finds the same new contacts the next step would).
    void NoteProxyChanges(size_t count) { pendingProxies_ += count; }
    void DrainPendingProxies();
    // Wakes sleeping dynamic bodies that overlap the fixtures (Box2D does not when a fixture is
    // added under them). It walks the rigid bodies rather than the broad phase, so a crowd of
    // static fixtures nearby, such as idle pooled blocks, costs nothing.
    void WakeSleepersOverlapping(const std::vector<b2Fixture*>& fixtures);
    void WakeSleepersIn(std::span<const b2AABB> boxes);
    void AddRigidbody(Rigidbody2D* body);
    void RemoveRigidbody(Rigidbody2D* body);

    void WriteBackDynamicBodies();
    void CollectContacts();
    // The pair of two colliders in this step's list, made on first sight; `swapped` tells
    // whether b comes first in it.
    ContactPair& PairOf(Collider2D* a, Collider2D* b, bool trigger, bool& swapped);
    ContactPair& PairOf(Collider2D* a, uint64_t idA, Collider2D* b, uint64_t idB, bool trigger,
                        bool& swapped);
    void AddPoint(ContactPair& pair, const ContactPoint2D& point);
    // A contact with a merged rectangle, split by the cell each point lies in.
    void CollectCellContact(b2Contact* contact, bool trigger);
    void DispatchContacts();
    void Deliver(ContactPair& pair, Phase phase);
    // Changes whenever what a pair's listener flags depend on may have: the components of any
    // object, or the rigid body a collider sits on.
    uint64_t ListenerStamp() const { return GameObject::componentChanges() + colliderAttachments_; }
    void NoteColliderAttached() { ++colliderAttachments_; }
    void DeliverTo(Collider2D* self, Collider2D* other, const ContactPair& pair, bool selfIsA,
                   Phase phase);

    struct Chunk {
        b2Body* body = nullptr;
        int users = 0;
    };
    static uint64_t ChunkKey(Vector2 at);

    PhysicsSettings settings_;
    std::unique_ptr<LayerFilter> filter_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ChunkShapeSet> chunkShapes_;
    std::vector<Rigidbody2D*> rigidbodies_;
    std::vector<Rigidbody2D*> writeBackScratch_;
    std::vector<ContactPair> current_, previous_;
    ContactPairIndex currentIndex_, previousIndex_;
    struct {
        Collider2D* lower = nullptr;  // by id
        Collider2D* higher = nullptr;
        uint32_t at = 0;
    } lastPair_;  // the pair PairOf found last
    std::vector<PointLink> points_;
    std::vector<Component*> receivers_;
    std::vector<Collider2D*> cellOwners_;
    Collision2D collision_;
    std::unordered_map<uint64_t, Chunk> chunks_;
    size_t pendingProxies_ = 0;
    uint64_t colliderAttachments_ = 0;
};

}  // namespace engine
