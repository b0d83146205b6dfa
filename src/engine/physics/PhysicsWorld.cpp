#include "engine/physics/PhysicsWorld.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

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
        const Collider2D* a = ColliderOf(fixtureA);
        const Collider2D* b = ColliderOf(fixtureB);
        if (!a || !b || !a->gameObject() || !b->gameObject()) {
            return true;
        }
        return settings_.LayersCollide(a->gameObject()->layer(), b->gameObject()->layer());
    }

  private:
    const PhysicsSettings& settings_;
};

PhysicsWorld::PhysicsWorld(PhysicsSettings settings)
    : settings_(std::move(settings)),
      filter_(std::make_unique<LayerFilter>(settings_)),
      world_(std::make_unique<b2World>(ToB2(settings_.gravity))) {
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
    return fixture ? reinterpret_cast<Collider2D*>(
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
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        if (!a || !b || a == b) {
            continue;
        }
        // Box2D may put either fixture first; the pair always starts with the lower id.
        bool swapped = b->id() < a->id();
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
            pair.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
            current_.push_back(std::move(pair));
        }
        ContactPair& pair = current_[it->second];
        int count = c->GetManifold()->pointCount;
        if (pair.trigger || count == 0) {
            continue;
        }
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        // The manifold normal points from fixture A to fixture B.
        Vector2 normal = FromB2(wm.normal);
        if (swapped) {
            normal = normal * -1.0f;
        }
        for (int i = 0; i < count; ++i) {
            pair.points.push_back({FromB2(wm.points[i]), normal, wm.separations[i]});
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
