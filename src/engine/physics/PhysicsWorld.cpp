#include "engine/physics/PhysicsWorld.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

#include "engine/physics/ChunkShapeSet.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/ShapeList.hpp"

namespace engine {
namespace {

// Below this many waiting proxies a removal's scan of the move buffer is cheaper than draining it.
constexpr size_t kDrainThreshold = 64;

}  // namespace

// The matrix covers all 32 layers, which Box2D's 16 category bits cannot.
class PhysicsWorld::LayerFilter : public b2ContactFilter {
  public:
    explicit LayerFilter(const PhysicsSettings& settings) : settings_(settings) {}
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
        int a = LayerOf(fixtureA);
        int b = LayerOf(fixtureB);
        return a < 0 || b < 0 || settings_.LayersCollide(a, b);
    }

  private:
    static int LayerOf(const b2Fixture* fixture) {
        if (ChunkShapeSet::Owns(fixture)) {
            return ChunkShapeSet::LayerOf(fixture);
        }
        const Collider2D* c = ColliderOf(fixture);
        return c && c->gameObject() ? c->gameObject()->layer() : -1;
    }

    const PhysicsSettings& settings_;
};

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(std::move(settings)),
      filter_(std::make_unique<LayerFilter>(settings_)),
      world_(std::make_unique<b2World>(ToB2(settings_.gravity))),
      chunkShapes_(std::make_unique<ChunkShapeSet>(*this)) {
    world_->SetContactFilter(filter_.get());
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
    return Engine::HasCurrent() ? Engine::Current().GetModule<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    settings_.gravity = gravity;
    world_->SetGravity(ToB2(gravity));
}

Collider2D* PhysicsWorld::ColliderOf(const b2Fixture* fixture) {
    // A merged rectangle answers for many colliders, so for none here.
    return fixture && !ChunkShapeSet::Owns(fixture)
               ? reinterpret_cast<Collider2D*>(
                     const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
               : nullptr;
}

b2Body* PhysicsWorld::CreateBody(int b2Type, Vector2 position, float degrees) {
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(b2Type);
    def.position = ToB2(position);
    def.angle = degrees * std::numbers::pi_v<float> / 180.0f;
    return world_->CreateBody(&def);
}

void PhysicsWorld::DestroyBody(b2Body* body) {
    if (body) {
        world_->DestroyBody(body);
    }
}

uint64_t PhysicsWorld::ChunkKey(Vector2 at) {
    auto cell = [](float v) {
        return static_cast<uint32_t>(static_cast<int32_t>(std::floor(v / kChunkSize)));
    };
    return static_cast<uint64_t>(cell(at.x)) << 32 | cell(at.y);
}

b2Body* PhysicsWorld::AcquireChunkBody(Vector2 at) {
    Chunk& chunk = chunks_[ChunkKey(at)];
    if (!chunk.body) {
        Vector2 origin{std::floor(at.x / kChunkSize) * kChunkSize,
                       std::floor(at.y / kChunkSize) * kChunkSize};
        chunk.body = CreateBody(b2_staticBody, origin, 0.0f);
    }
    ++chunk.users;
    return chunk.body;
}

void PhysicsWorld::ReleaseChunkBody(b2Body* body) {
    auto it = chunks_.find(ChunkKey(FromB2(body->GetPosition())));
    if (it == chunks_.end() || it->second.body != body) {
        return;
    }
    if (--it->second.users == 0) {
        DestroyBody(body);
        chunks_.erase(it);
    }
}

bool PhysicsWorld::ChunkHolds(const b2Body* body, Vector2 at) {
    return ChunkKey(FromB2(body->GetPosition())) == ChunkKey(at);
}

void PhysicsWorld::DrainPendingProxies() {
    if (pendingProxies_ < kDrainThreshold || world_->IsLocked()) {
        return;
    }
    // Box2D hands out its contact manager read-only; finding new contacts is what its own
    // step starts with, so running it early changes nothing but the time it takes.
    const_cast<b2ContactManager&>(world_->GetContactManager()).FindNewContacts();
    pendingProxies_ = 0;
}

void PhysicsWorld::WakeSleepersOverlapping(const std::vector<b2Fixture*>& fixtures) {
    std::vector<b2AABB> boxes;
    for (b2Fixture* f : fixtures) {
        for (int j = 0; j < f->GetShape()->GetChildCount(); ++j) {
            boxes.push_back(f->GetAABB(j));
        }
    }
    WakeSleepersIn(boxes);
}

void PhysicsWorld::WakeSleepersIn(std::span<const b2AABB> boxes) {
    auto overlaps = [&boxes](b2Fixture* other) {
        for (int i = 0; i < other->GetShape()->GetChildCount(); ++i) {
            for (const b2AABB& box : boxes) {
                if (b2TestOverlap(other->GetAABB(i), box)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (Rigidbody2D* rb : rigidbodies_) {
        b2Body* body = rb->body_;
        if (!body || body->IsAwake() || body->GetType() != b2_dynamicBody) {
            continue;
        }
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (overlaps(f)) {
                body->SetAwake(true);
                break;
            }
        }
    }
}

void PhysicsWorld::AddRigidbody(Rigidbody2D* body) {
    body->worldIndex_ = rigidbodies_.size();
    rigidbodies_.push_back(body);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody2D* body) {
    size_t i = body->worldIndex_;
    if (i >= rigidbodies_.size() || rigidbodies_[i] != body) {
        return;
    }
    rigidbodies_[i] = rigidbodies_.back();
    rigidbodies_[i]->worldIndex_ = i;
    rigidbodies_.pop_back();
}

void PhysicsWorld::FixedStep(float dt) {
    chunkShapes_->Rebuild();
    world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
    pendingProxies_ = 0;
    WriteBackDynamicBodies();
    CollectContacts();
    DispatchContacts();
}

void PhysicsWorld::WriteBackDynamicBodies() {
    // Writing a pose runs transform hooks, which may destroy bodies: walk a snapshot.
    writeBackScratch_.assign(rigidbodies_.begin(), rigidbodies_.end());
    for (Rigidbody2D* rb : writeBackScratch_) {
        if (rb->IsAlive()) {
            rb->WriteBack();
        }
    }
    writeBackScratch_.clear();
}

void PhysicsWorld::CollectContacts() {
    // What is left here is two steps old: pairs that went on gave their Refs to the last step.
    current_.clear();
    currentIndex_.Clear();
    lastPair_ = {};
    points_.clear();
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) {
            continue;
        }
        b2Fixture* fixtureA = c->GetFixtureA();
        b2Fixture* fixtureB = c->GetFixtureB();
        bool trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
        if (ChunkShapeSet::Owns(fixtureA) || ChunkShapeSet::Owns(fixtureB)) {
            CollectCellContact(c, trigger);
            continue;
        }
        Collider2D* a = ColliderOf(fixtureA);
        Collider2D* b = ColliderOf(fixtureB);
        if (!a || !b || a == b) {
            continue;
        }
        bool swapped = false;
        ContactPair& pair = PairOf(a, b, trigger, swapped);
        int count = c->GetManifold()->pointCount;
        if (trigger || count == 0) {
            continue;
        }
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // The manifold normal points from fixture A to fixture B.
        Vector2 normal = FromB2(wm.normal) * (swapped ? -1.0f : 1.0f);
        for (int i = 0; i < count; ++i) {
            AddPoint(pair, {FromB2(wm.points[i]), normal, wm.separations[i]});
        }
    }
}

PhysicsWorld::ContactPair& PhysicsWorld::PairOf(Collider2D* a, Collider2D* b, bool trigger,
                                                bool& swapped) {
    // A pair's Box2D contacts (a capsule's three fixtures, a point per cell) mostly come in a
    // run, either fixture first.
    if (a == lastPair_.lower && b == lastPair_.higher) {
        swapped = false;
        return current_[lastPair_.at];
    }
    if (b == lastPair_.lower && a == lastPair_.higher) {
        swapped = true;
        return current_[lastPair_.at];
    }
    return PairOf(a, a->id(), b, b->id(), trigger, swapped);
}

PhysicsWorld::ContactPair& PhysicsWorld::PairOf(Collider2D* a, uint64_t idA, Collider2D* b,
                                                uint64_t idB, bool trigger, bool& swapped) {
    // Box2D may put either fixture first; the pair always starts with the lower id.
    swapped = idB < idA;
    if (swapped) {
        std::swap(a, b);
        std::swap(idA, idB);
    }
    auto next = static_cast<uint32_t>(current_.size());
    uint32_t at = currentIndex_.FindOrAdd(idA, idB, next);
    lastPair_ = {a, b, at};
    if (at != next) {
        return current_[at];
    }
    ContactPair& pair = current_.emplace_back();
    pair.foundA = a;
    pair.foundB = b;
    pair.trigger = trigger;
    uint32_t before = previousIndex_.Find(idA, idB);
    if (before == ContactPairIndex::kNone) {
        pair.a = a;
        pair.b = b;
        return pair;
    }
    ContactPair& last = previous_[before];
    last.touchesStill = true;
    pair.touchedBefore = true;
    pair.a = std::move(last.a);
    pair.b = std::move(last.b);
    if (last.trigger == trigger) {
        pair.aListens = last.aListens;
        pair.bListens = last.bListens;
        pair.listenersSeenAt = last.listenersSeenAt;
    }
    return pair;
}

void PhysicsWorld::AddPoint(ContactPair& pair, const ContactPoint2D& point) {
    auto at = static_cast<int32_t>(points_.size());
    points_.push_back({point, kNoPoint});
    if (pair.lastPoint == kNoPoint) {
        pair.firstPoint = at;
    } else {
        points_[static_cast<size_t>(pair.lastPoint)].next = at;
    }
    pair.lastPoint = at;
}

void PhysicsWorld::CollectCellContact(b2Contact* contact, bool trigger) {
    bool cellsAreA = ChunkShapeSet::Owns(contact->GetFixtureA());
    b2Fixture* cells = cellsAreA ? contact->GetFixtureA() : contact->GetFixtureB();
    b2Fixture* otherFixture = cellsAreA ? contact->GetFixtureB() : contact->GetFixtureA();
    Collider2D* other = ColliderOf(otherFixture);
    if (!other) {
        return;
    }
    uint64_t otherId = other->id();
    bool swapped = false;
    if (trigger) {
        // A sensor has no contact points: every cell it overlaps is touched.
        cellOwners_.clear();
        ChunkShapeSet::OwnersOverlapping(cells, otherFixture, cellOwners_);
        for (Collider2D* owner : cellOwners_) {
            PairOf(owner, owner->id(), other, other->id(), true, swapped);
        }
        return;
    }
    int count = contact->GetManifold()->pointCount;
    if (count == 0) {
        return;
    }
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    Vector2 normal = FromB2(wm.normal);  // from fixture A to fixture B
    // A point lies between the two surfaces; a little way into the rectangle is its cell.
    Vector2 inwards = normal * (cellsAreA ? -0.25f : 0.25f);
    for (int i = 0; i < count; ++i) {
        Vector2 point = FromB2(wm.points[i]);
        ChunkShapeSet::OwnersAt(cells, point + inwards)
            .ForEach([&](Collider2D* owner, uint64_t ownerId) {
                ContactPair& pair = cellsAreA
                                        ? PairOf(owner, ownerId, other, otherId, false, swapped)
                                        : PairOf(other, otherId, owner, ownerId, false, swapped);
                AddPoint(pair, {point, normal * (swapped ? -1.0f : 1.0f), wm.separations[i]});
                return true;
            });
    }
}

void PhysicsWorld::DispatchContacts() {
    // Callbacks may destroy colliders (and with them Box2D contacts); the pairs hold only
    // Refs and copied points, so nothing here points into Box2D any more.
    for (size_t i = 0; i < current_.size(); ++i) {
        ContactPair& pair = current_[i];
        Deliver(pair, pair.touchedBefore ? Phase::Stay : Phase::Enter);
    }
    for (ContactPair& pair : previous_) {
        if (!pair.touchesStill) {
            Deliver(pair, Phase::Exit);
        }
    }
    std::swap(current_, previous_);
    std::swap(currentIndex_, previousIndex_);
}

void PhysicsWorld::Deliver(ContactPair& pair, Phase phase) {
    // An exit's colliders may be gone since the step that found the pair; a pair of this step
    // is still in memory, alive or not.
    Collider2D* a = phase == Phase::Exit ? pair.a.Get() : pair.foundA;
    Collider2D* b = phase == Phase::Exit ? pair.b.Get() : pair.foundB;
    if (!a || !b) {
        return;
    }
    // Whether a side listens is looked up again only when components or rigid bodies changed,
    // which the other side's callbacks may have just done.
    auto listens = [&](bool sideA) {
        if (pair.listenersSeenAt != ListenerStamp()) {
            pair.aListens = a->HasContactListeners(pair.trigger);
            pair.bListens = b->HasContactListeners(pair.trigger);
            pair.listenersSeenAt = ListenerStamp();
        }
        return sideA ? pair.aListens : pair.bListens;
    };
    // A destroyed collider ends its contacts without callbacks: there is nothing valid left
    // to hand to the other side.
    if (listens(true) && a->IsAlive() && b->IsAlive()) {
        DeliverTo(a, b, pair, true, phase);
    }
    if (listens(false) && b->IsAlive() && a->IsAlive()) {
        DeliverTo(b, a, pair, false, phase);
    }
}

void PhysicsWorld::DeliverTo(Collider2D* self, Collider2D* other, const ContactPair& pair,
                             bool selfIsA, Phase phase) {
    // The collider's own object hears of the contact, and so does the object of the rigid
    // body it sits on when that is an ancestor; of their components, those that listen. A
    // callback may add components (they hear from the next delivery on) or destroy them: the
    // list is a snapshot, checked per call.
    receivers_.clear();
    auto collect = [this, trigger = pair.trigger](GameObject* go) {
        if (!go || !go->IsAlive()) {
            return;
        }
        for (const auto& c : go->components()) {
            if ((trigger ? c->hearsTriggers() : c->hearsCollisions()) && c->IsAlive()) {
                receivers_.push_back(c.get());
            }
        }
    };
    collect(self->gameObject());
    Rigidbody2D* selfBody = self->attachedRigidbody();
    if (selfBody && selfBody->gameObject() != self->gameObject()) {
        collect(selfBody->gameObject());
    }
    if (receivers_.empty()) {
        return;
    }
    auto stillHeard = [self, other](const Component* c) {
        return c->IsAlive() && self->IsAlive() && other->IsAlive();
    };

    if (pair.trigger) {
        for (Component* c : receivers_) {
            if (!stillHeard(c)) {
                continue;
            }
            switch (phase) {
                case Phase::Enter:
                    c->OnTriggerEnter2D(other);
                    break;
                case Phase::Stay:
                    c->OnTriggerStay2D(other);
                    break;
                case Phase::Exit:
                    c->OnTriggerExit2D(other);
                    break;
            }
        }
        return;
    }

    collision_.collider = other;
    collision_.otherCollider = self;
    collision_.gameObject = other->gameObject();
    collision_.rigidbody = other->attachedRigidbody();
    Vector2 selfVelocity = selfBody ? selfBody->velocity() : Vector2{};
    Vector2 otherVelocity = collision_.rigidbody ? collision_.rigidbody->velocity() : Vector2{};
    collision_.relativeVelocity = otherVelocity - selfVelocity;
    collision_.contacts.clear();
    if (phase != Phase::Exit) {
        // Stored normals point from a to b; the receiver sees them pointing at itself.
        float sign = selfIsA ? -1.0f : 1.0f;
        for (int32_t i = pair.firstPoint; i != kNoPoint; i = points_[static_cast<size_t>(i)].next) {
            const ContactPoint2D& p = points_[static_cast<size_t>(i)].point;
            collision_.contacts.push_back({p.point, p.normal * sign, p.separation});
        }
    }
    for (Component* c : receivers_) {
        if (!stillHeard(c)) {
            continue;
        }
        switch (phase) {
            case Phase::Enter:
                c->OnCollisionEnter2D(collision_);
                break;
            case Phase::Stay:
                c->OnCollisionStay2D(collision_);
                break;
            case Phase::Exit:
                c->OnCollisionExit2D(collision_);
                break;
        }
    }
}

}  // namespace engine
