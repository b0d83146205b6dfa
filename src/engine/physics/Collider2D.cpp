/*
 * Puts colliders into the Box2D world and keeps what they put there in step with their settings,
 * transform and place in the hierarchy. Attach picks a body: the nearest rigid body's, the chunk's
 * shared one, or a static one of the collider's own. CreateFixtures then turns the output of
 * BuildShapes into fixtures on it or, for a plain unit block, into one cell of the chunk's grid. A
 * non-null body_ marks the collider as attached. Shape and material setters keep the body and swap
 * the fixtures through ShapeChanged; a change of body goes through Reattach.
 */
#include "engine/physics/Collider2D.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/ShapeList.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {
namespace {

uint64_t gNextColliderId = 1;

// Compares within a tolerance, because a matrix recomputed after a move carries rounding noise
// that must not cost a fixture rebuild.
bool Near(const Affine2& m, const Affine2& n) {
    constexpr float eps = 1e-4f;
    return std::fabs(m.a - n.a) < eps && std::fabs(m.b - n.b) < eps && std::fabs(m.c - n.c) < eps &&
           std::fabs(m.d - n.d) < eps && std::fabs(m.tx - n.tx) < eps &&
           std::fabs(m.ty - n.ty) < eps;
}

class WakeQuery : public b2QueryCallback {
  public:
    explicit WakeQuery(b2Body* self) : self_(self) {}
    bool ReportFixture(b2Fixture* fixture) override {
        b2Body* other = fixture->GetBody();
        if (other != self_ && other->GetType() == b2_dynamicBody) {
            other->SetAwake(true);
        }
        // True keeps the query going, so that every overlapping body is reached and not just the
        // first.
        return true;
    }

  private:
    b2Body* self_;
};

void WakeOverlapping(WakeQuery& query, b2Fixture* fixture) {
    b2Body* body = fixture->GetBody();
    for (int i = 0; i < fixture->GetShape()->GetChildCount(); ++i) {
        b2AABB box;
        fixture->GetShape()->ComputeAABB(&box, body->GetTransform(), i);
        body->GetWorld()->QueryAABB(&query, box);
    }
}

}  // namespace

void ShapeList::AddPolygon(const b2Vec2* points, int count) {
    // Set() computes the hull, so a mirrored (clockwise) point order is fine; it rejects
    // shapes without area, which we drop instead.
    b2Vec2 lo = points[0];
    b2Vec2 hi = points[0];
    for (int i = 1; i < count; ++i) {
        lo = b2Min(lo, points[i]);
        hi = b2Max(hi, points[i]);
    }
    // With Box2D's default slop of 0.005 the limit is 0.02 on either axis: a box of 1 x 0.01 adds
    // nothing.
    if (hi.x - lo.x < 4.0f * b2_linearSlop || hi.y - lo.y < 4.0f * b2_linearSlop) {
        return;
    }
    b2PolygonShape shape;
    shape.Set(points, count);
    polygons.push_back(shape);
}

void ShapeList::AddCircle(Vector2 center, float radius) {
    if (radius <= 0.0f) {
        return;
    }
    b2CircleShape shape;
    shape.m_p = ToB2(center);
    shape.m_radius = radius;
    circles.push_back(shape);
}

void WakeBodiesAround(b2Body* body) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
        e->other->SetAwake(true);
    }
    // The contact list knows only pairs Box2D has already found. Fixtures created since the last
    // step have no contacts yet, so their boxes are queried as well.
    WakeQuery query(body);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        WakeOverlapping(query, f);
    }
}

Collider2D::Collider2D() : id_(gNextColliderId++) {}

Collider2D::~Collider2D() {
    Detach();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger != isTrigger_) {
        isTrigger_ = trigger;
        ShapeChanged();
    }
}

void Collider2D::SetOffset(Vector2 offset) {
    if (!(offset == offset_)) {
        offset_ = offset;
        ShapeChanged();
    }
}

void Collider2D::SetFriction(float friction) {
    if (friction != friction_) {
        friction_ = friction;
        ShapeChanged();
    }
}

void Collider2D::SetBounciness(float bounciness) {
    if (bounciness != bounciness_) {
        bounciness_ = bounciness;
        ShapeChanged();
    }
}

// Reattaches instead of calling ShapeChanged because the flag decides which body Attach picks, not
// just which fixtures go on it.
void Collider2D::SetSharesChunkBody(bool shares) {
    if (shares != sharesChunkBody_) {
        sharesChunkBody_ = shares;
        if (body_) {
            Reattach();
        }
    }
}

void Collider2D::SetMergesInChunk(bool merges) {
    if (merges != mergesInChunk_) {
        mergesInChunk_ = merges;
        ShapeChanged();
    }
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return rigidbody_;
}

// Builds the shapes afresh with the full world matrix, so it also answers for a collider that is
// not attached. A circle at (2, 3) with radius 0.5 gives lo (1.5, 2.5) and hi (2.5, 3.5), hence
// centre (2, 3) and size (1, 1).
Bounds2D Collider2D::bounds() const {
    if (!gameObject()) {
        return {};
    }
    ShapeList shapes;
    BuildShapes(gameObject()->localToWorld(), shapes);
    float inf = std::numeric_limits<float>::infinity();
    Vector2 lo{inf, inf};
    Vector2 hi{-inf, -inf};
    auto grow = [&](Vector2 p, float r) {
        lo = {std::min(lo.x, p.x - r), std::min(lo.y, p.y - r)};
        hi = {std::max(hi.x, p.x + r), std::max(hi.y, p.y + r)};
    };
    for (const auto& poly : shapes.polygons) {
        for (int i = 0; i < poly.m_count; ++i) {
            grow(FromB2(poly.m_vertices[i]), 0.0f);
        }
    }
    for (const auto& circle : shapes.circles) {
        grow(FromB2(circle.m_p), circle.m_radius);
    }
    // No shape was added, as with a zero radius, and the limits are still inverted infinities:
    // answer with an empty box at the object.
    if (lo.x > hi.x) {
        return {gameObject()->position().xy(), {}};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

bool Collider2D::HasContactListeners(bool trigger) const {
    auto listens = [trigger](const GameObject* go) {
        return std::any_of(go->components().begin(), go->components().end(), [trigger](auto& c) {
            return trigger ? c->hearsTriggers() : c->hearsCollisions();
        });
    };
    // The rigid body's object is asked only when it is a different one, so the same components are
    // not searched twice.
    return listens(gameObject()) || (rigidbody_ && rigidbody_->gameObject() != gameObject() &&
                                     listens(rigidbody_->gameObject()));
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    // A merged collider has no fixtures of its own, so its cell's box is tested instead.
    if (cell_) {
        b2Transform transform;
        return ChunkShapeSet::CellBox(cell_, transform).TestPoint(transform, ToB2(point));
    }
    return std::any_of(fixtures_.begin(), fixtures_.end(),
                       [&](b2Fixture* f) { return f->TestPoint(ToB2(point)); });
}

void Collider2D::Awake() {
    // Awake and OnEnable may both come here; the second call finds body_ set and returns.
    Attach();
}
void Collider2D::OnDestroy() {
    Detach();
}
void Collider2D::OnEnable() {
    Attach();
}
void Collider2D::OnDisable() {
    Detach();
}

// The checks run from the widest change to the narrowest: another rigid body, another chunk, then
// the pose and the shapes. The first two return early because Reattach has already rebuilt
// everything against the new position.
void Collider2D::OnTransformChanged() {
    // A body writing its pose back carries its colliders along: nothing of theirs changes in
    // its frame.
    if (!body_ || (rigidbody_ && rigidbody_->writingBack_)) {
        return;
    }
    if (FindRigidbody() != rigidbody_) {
        // Moved under (or out from under) a rigid body.
        Reattach();
        return;
    }
    if (chunkBody_ && !PhysicsWorld::ChunkHolds(chunkBody_, gameObject()->position().xy())) {
        // Moved into another chunk.
        Reattach();
        return;
    }
    if (ownBody_) {
        GameObject* go = gameObject();
        ownBody_->SetTransform(ToB2(go->position().xy()), go->rotation() * kDegToRad);
        world_->NoteProxyChanges(fixtures_.size());
    }
    // For a body of its own, a move or turn cancels out of the shape matrix and the fixtures stay;
    // scaling from 1 to 2 changes it and rebuilds them. On a chunk body any real move changes it,
    // since that frame stands still.
    if (!Near(ShapeMatrix(), shapeMatrix_)) {
        DestroyFixtures();
        CreateFixtures();
        if (rigidbody_) {
            rigidbody_->ApplyMass();
        }
        if (chunkBody_) {
            WakeBodiesNearby();
        }
    }
    if (ownBody_) {
        WakeBodiesAround(ownBody_);
    }
}

void Collider2D::Fields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger_);
    v.Field("offset", offset_);
    v.Field("friction", friction_);
    v.Field("bounciness", bounciness_);
    v.Field("sharesChunkBody", sharesChunkBody_);
    v.Field("mergesInChunk", mergesInChunk_);
}

// While detached there is nothing to rebuild: CreateFixtures reads the current values at the next
// Attach.
void Collider2D::ShapeChanged() {
    if (!body_) {
        return;
    }
    DestroyFixtures();
    CreateFixtures();
    if (rigidbody_) {
        rigidbody_->ApplyMass();
    }
    WakeBodiesNearby();
}

void Collider2D::WakeBodiesNearby() {
    if (chunkBody_) {
        // The chunk body also carries other colliders' fixtures, so only this collider's own are
        // looked around. For a merged cell the list is empty; the chunk grid wakes sleepers itself
        // when a cell is added.
        world_->WakeSleepersOverlapping(fixtures_);
    } else {
        WakeBodiesAround(body_);
    }
}

Rigidbody2D* Collider2D::FindRigidbody() const {
    for (const GameObject* o = gameObject(); o; o = o->parent()) {
        // Asked on every move: the remembered first body answers unless it is on its way out.
        Rigidbody2D* first = o->GetComponent<Rigidbody2D>();
        if (!first) {
            continue;
        }
        if (!first->destroying_) {
            return first;
        }
        // The first body is being destroyed, but another on the same object may already replace
        // it; failing that, the search goes on to the parent.
        for (Rigidbody2D* rb : o->GetComponents<Rigidbody2D>()) {
            if (!rb->destroying_) {
                return rb;
            }
        }
    }
    return nullptr;
}

void Collider2D::Attach() {
    GameObject* go = gameObject();
    if (body_ || !IsAlive() || !go || !go->IsAlive() || !go->scene() || !isActiveAndEnabled()) {
        return;
    }
    world_ = PhysicsWorld::Current();
    if (!world_) {
        return;
    }
    Rigidbody2D* rb = FindRigidbody();
    // If EnsureBody yields null, the collider falls back to a static body and rigidbody_ stays
    // null, so OnTransformChanged sees a mismatch and tries again on the next move.
    if (b2Body* body = rb ? rb->EnsureBody() : nullptr) {
        rigidbody_ = rb;
        body_ = body;
        rb->colliders_.push_back(this);
    } else if (sharesChunkBody_) {
        chunkBody_ = world_->AcquireChunkBody(go->position().xy());
        body_ = chunkBody_;
    } else {
        ownBody_ = world_->CreateBody(b2_staticBody, go->position().xy(), go->rotation());
        body_ = ownBody_;
    }
    // Needs body_, chunkBody_ and rigidbody_ already set: ShapeMatrix chooses its frame by them.
    CreateFixtures();
    if (rigidbody_) {
        rigidbody_->ApplyMass();
    }
    WakeBodiesNearby();
    world_->NoteColliderAttached();
}

void Collider2D::Detach() {
    if (!body_) {
        return;
    }
    world_->NoteColliderAttached();
    if (ownBody_) {
        // Pending proxies are drained before any fixture is destroyed, here as in DestroyFixtures.
        // No cell needs removing, since only colliders on a chunk body merge.
        world_->DrainPendingProxies();
        world_->DestroyBody(ownBody_);  // takes the fixtures along
        ownBody_ = nullptr;
        fixtures_.clear();
    } else if (chunkBody_) {
        // Must precede the release, as it still works through the chunk body.
        DestroyFixtures();
        world_->ReleaseChunkBody(chunkBody_);
        chunkBody_ = nullptr;
    } else {
        DestroyFixtures();
        if (rigidbody_) {
            std::erase(rigidbody_->colliders_, this);
            rigidbody_->ApplyMass();
        }
    }
    body_ = nullptr;
    rigidbody_ = nullptr;
}

void Collider2D::Reattach() {
    Detach();
    Attach();
}

// Drops the pointers without destroying anything in Box2D, so it suits a body that takes its
// fixtures along. It leaves ownBody_, chunkBody_ and cell_ alone, which are unset for a collider
// on a rigid body, and does not remove the collider from that body's list.
void Collider2D::ForgetBody() {
    if (world_) {
        world_->NoteColliderAttached();
    }
    fixtures_.clear();
    body_ = nullptr;
    rigidbody_ = nullptr;
}

Affine2 Collider2D::ShapeMatrix() const {
    // Body frame: the owner's world position and rotation; everything else of the object's
    // world matrix (scale, mirroring, the offset below a rigid body) goes into the shapes.
    // A chunk body's frame is its own: the chunk's corner, unrotated.
    Affine2 frame;
    if (chunkBody_) {
        frame = Affine2::TRS(FromB2(chunkBody_->GetPosition()), 0.0f, {1.0f, 1.0f});
    } else {
        const GameObject* owner = rigidbody_ ? rigidbody_->gameObject() : gameObject();
        frame = Affine2::TRS(owner->position().xy(), owner->rotation(), {1.0f, 1.0f});
    }
    // With a chunk body at (16, 0), an unscaled block at (19, 2) gets the translation (3, 2),
    // which MergeIntoChunk reads as its cell when the collider has no offset.
    return frame.Inverse() * gameObject()->localToWorld();
}

void Collider2D::CreateFixtures() {
    shapeMatrix_ = ShapeMatrix();
    ShapeList shapes;
    BuildShapes(shapeMatrix_, shapes);
    if (MergeIntoChunk(shapes)) {
        return;
    }
    b2FixtureDef def;
    def.density = 1.0f;
    def.friction = friction_;
    def.restitution = bounciness_;
    def.isSensor = isTrigger_;
    // The plain address has its low bit clear, which is how ChunkShapeSet::Owns tells these
    // fixtures from merged rectangles.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    for (const auto& poly : shapes.polygons) {
        // Pointing at the local list is fine because Box2D clones the shape in CreateFixture.
        def.shape = &poly;
        fixtures_.push_back(body_->CreateFixture(&def));
    }
    for (const auto& circle : shapes.circles) {
        def.shape = &circle;
        fixtures_.push_back(body_->CreateFixture(&def));
    }
    world_->NoteProxyChanges(fixtures_.size());
}

bool Collider2D::MergeIntoChunk(const ShapeList& shapes) {
    if (!chunkBody_ || !mergesInChunk_ || isTrigger_ || !shapes.circles.empty() ||
        shapes.polygons.size() != 1 || shapes.polygons[0].m_count != 4) {
        return false;
    }
    // Only an axis-aligned unit box centred on a cell: its corners are the cell's corners.
    const b2PolygonShape& box = shapes.polygons[0];
    b2Vec2 center = box.m_centroid;
    int x = static_cast<int>(std::lround(center.x));
    int y = static_cast<int>(std::lround(center.y));
    if (x < 0 || y < 0 || x >= ChunkShapeSet::kSide || y >= ChunkShapeSet::kSide) {
        return false;
    }
    constexpr float eps = 1e-4f;
    // Each corner must lie half a unit from the cell's centre on both axes. A unit box at (3, 2)
    // passes; one 0.9 wide is 0.45 away, misses by 0.05 and keeps its own fixture.
    for (int i = 0; i < box.m_count; ++i) {
        b2Vec2 d = box.m_vertices[i] - b2Vec2(static_cast<float>(x), static_cast<float>(y));
        if (std::fabs(std::fabs(d.x) - 0.5f) > eps || std::fabs(std::fabs(d.y) - 0.5f) > eps) {
            return false;
        }
    }
    ChunkShapeSet::Material material{gameObject()->layer(), friction_, bounciness_};
    cell_ = world_->chunkShapes().Add(this, FromB2(chunkBody_->GetPosition()), x, y, material);
    return true;
}

// Undoes either outcome of CreateFixtures, and needs body_ still set when there are fixtures. Both
// handles are cleared, so a second call does nothing.
void Collider2D::DestroyFixtures() {
    if (cell_) {
        world_->chunkShapes().Remove(this, cell_);
        cell_ = {};
    }
    if (!fixtures_.empty()) {
        world_->DrainPendingProxies();
    }
    for (b2Fixture* f : fixtures_) {
        body_->DestroyFixture(f);
    }
    fixtures_.clear();
}

}  // namespace engine
