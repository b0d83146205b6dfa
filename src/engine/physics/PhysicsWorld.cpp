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
    for (const auto& ref : writeBackScratch_) {
        if (Rigidbody2D* rb = ref.Get()) {
            rb->WriteBack();
        }
    }
    writeBackScratch_.clear();
}

void PhysicsWorld::CollectContacts() {
    current_.clear();
    currentIndex_.clear();
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) {
            continue;
        }
        bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        if (ChunkShapeSet::Owns(c->GetFixtureA()) || ChunkShapeSet::Owns(c->GetFixtureB())) {
            CollectCellContact(c, trigger);
            continue;
        }
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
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
            pair.points.push_back({FromB2(wm.points[i]), normal, wm.separations[i]});
        }
    }
}

PhysicsWorld::ContactPair& PhysicsWorld::PairOf(Collider2D* a, Collider2D* b, bool trigger,
                                                bool& swapped) {
    // Box2D may put either fixture first; the pair always starts with the lower id.
    swapped = b->id() < a->id();
    if (swapped) {
        std::swap(a, b);
    }
    PairKey key{a->id(), b->id()};
    auto [it, inserted] = currentIndex_.try_emplace(key, current_.size());
    if (inserted) {
        ContactPair pair;
        pair.key = key;
        pair.a = a;
        pair.b = b;
        pair.trigger = trigger;
        current_.push_back(std::move(pair));
    }
    return current_[it->second];
}

void PhysicsWorld::CollectCellContact(b2Contact* contact, bool trigger) {
    bool cellsAreA = ChunkShapeSet::Owns(contact->GetFixtureA());
    b2Fixture* cells = cellsAreA ? contact->GetFixtureA() : contact->GetFixtureB();
    b2Fixture* otherFixture = cellsAreA ? contact->GetFixtureB() : contact->GetFixtureA();
    Collider2D* other = ColliderOf(otherFixture);
    if (!other) {
        return;
    }
    bool swapped = false;
    if (trigger) {
        // A sensor has no contact points: every cell it overlaps is touched.
        cellOwners_.clear();
        ChunkShapeSet::OwnersOverlapping(cells, otherFixture, cellOwners_);
        for (Collider2D* owner : cellOwners_) {
            PairOf(owner, other, true, swapped);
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
        for (Collider2D* owner : ChunkShapeSet::OwnersAt(cells, point + inwards)) {
            Collider2D* a = cellsAreA ? owner : other;
            Collider2D* b = cellsAreA ? other : owner;
            ContactPair& pair = PairOf(a, b, false, swapped);
            pair.points.push_back({point, normal * (swapped ? -1.0f : 1.0f), wm.separations[i]});
        }
    }
}

void PhysicsWorld::DispatchContacts() {
    // Callbacks may destroy colliders (and with them Box2D contacts); the pairs hold only
    // Refs and copied points, so nothing here points into Box2D any more.
    for (size_t i = 0; i < current_.size(); ++i) {
        const ContactPair& pair = current_[i];
        Deliver(pair, previousIndex_.contains(pair.key) ? Phase::Stay : Phase::Enter);
    }
    for (const ContactPair& pair : previous_) {
        if (!currentIndex_.contains(pair.key)) {
            Deliver(pair, Phase::Exit);
        }
    }
    std::swap(current_, previous_);
    std::swap(currentIndex_, previousIndex_);
}

void PhysicsWorld::Deliver(const ContactPair& pair, Phase phase) {
    // A destroyed collider ends its contacts without callbacks: there is nothing valid left
    // to hand to the other side.
    if (Collider2D* a = pair.a.Get(); a && pair.b) {
        DeliverTo(a, pair.b.Get(), pair, true, phase);
    }
    if (Collider2D* b = pair.b.Get(); b && pair.a) {
        DeliverTo(b, pair.a.Get(), pair, false, phase);
    }
}

void PhysicsWorld::DeliverTo(Collider2D* self, Collider2D* other, const ContactPair& pair,
                             bool selfIsA, Phase phase) {
    // The collider's own object hears of the contact, and so does the object of the rigid
    // body it sits on when that is an ancestor.
    receivers_.clear();
    auto collect = [this](GameObject* go) {
        if (!go || !go->IsAlive()) {
            return;
        }
        for (const auto& c : go->components()) {
            if (c->IsAlive()) {
                receivers_.emplace_back(c.get());
            }
        }
    };
    collect(self->gameObject());
    Rigidbody2D* selfBody = self->attachedRigidbody();
    if (selfBody && selfBody->gameObject() != self->gameObject()) {
        collect(selfBody->gameObject());
    }
    Ref<Collider2D> selfRef = self;
    Ref<Collider2D> otherRef = other;

    if (pair.trigger) {
        for (const auto& r : receivers_) {
            Component* c = r.Get();
            if (!c || !selfRef || !otherRef) {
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
        for (const ContactPoint2D& p : pair.points) {
            collision_.contacts.push_back({p.point, p.normal * sign, p.separation});
        }
    }
    for (const auto& r : receivers_) {
        Component* c = r.Get();
        if (!c || !selfRef || !otherRef) {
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
