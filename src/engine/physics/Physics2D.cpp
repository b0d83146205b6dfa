/*
 * Answers point, box, circle and ray queries against the current PhysicsWorld and gives access to
 * its gravity and layer settings. A query makes two passes into one result list: Box2D's broad
 * phase over the fixtures, then ForEachCell over the merged block cells. Overlap queries test each
 * candidate's exact shape and list a collider once; rays keep the nearest hit per collider and are
 * sorted by fraction at the end. Without a current world, queries find nothing, setters do nothing
 * and getters return defaults.
 */
#include "engine/physics/Physics2D.hpp"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/ChunkShapeSet.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/physics/ShapeList.hpp"
#include "engine/scene/Layers.hpp"

namespace engine {
namespace {

// An "infinite" ray still needs an end point for Box2D.
constexpr float kMaxRayLength = 1.0e5f;

// Candidates from the broad phase come from fat boxes: every one is tested exactly by `test`,
// which takes a shape and its transform. The merged cells of the chunks are candidates too,
// each with its own unit box.
template <class Test>
class CandidateQuery : public b2QueryCallback {
  public:
    CandidateQuery(uint32_t mask, bool hitTriggers, Test test, std::vector<Collider2D*>& out,
                   bool firstOnly)
        : mask_(mask),
          hitTriggers_(hitTriggers),
          test_(std::move(test)),
          out_(out),
          firstOnly_(firstOnly) {}

    bool ReportFixture(b2Fixture* fixture) override {
        return Consider(PhysicsWorld::ColliderOf(fixture), fixture->IsSensor(),
                        *fixture->GetShape(), fixture->GetBody()->GetTransform());
    }

    // False once the query is answered.
    bool Consider(Collider2D* c, bool sensor, const b2Shape& shape, const b2Transform& xf) {
        // The exact shape test comes last because it costs the most. The search through `out_`
        // keeps a collider with several fixtures from being listed twice. A rejected candidate
        // returns true, which tells Box2D to go on.
        if (!c || !c->gameObject() || (sensor && !hitTriggers_) ||
            !Layers::MaskContains(mask_, c->gameObject()->layer()) ||
            std::find(out_.begin(), out_.end(), c) != out_.end() || !test_(shape, xf)) {
            return true;
        }
        out_.push_back(c);
        return !firstOnly_;
    }

    // Box2D's QueryAABB returns nothing, so this is how Query learns that the first pass already
    // has the answer.
    bool done() const { return firstOnly_ && !out_.empty(); }

  private:
    uint32_t mask_;
    bool hitTriggers_;
    Test test_;
    std::vector<Collider2D*>& out_;
    bool firstOnly_;
};

template <class Test>
void Query(const b2AABB& box, uint32_t mask, Test test, std::vector<Collider2D*>& out,
           bool firstOnly) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) {
        return;
    }
    CandidateQuery<Test> query(mask, world->settings().queriesHitTriggers, std::move(test), out,
                               firstOnly);
    world->world().QueryAABB(&query, box);
    // With `firstOnly` a matching fixture therefore wins over a merged cell, whichever of them is
    // nearer.
    if (query.done()) {
        return;
    }
    world->chunkShapes().ForEachCell(
        box, [&query](Collider2D* c, const b2PolygonShape& cell, const b2Transform& xf) {
            // Triggers are never merged, so a cell always counts as solid.
            return query.Consider(c, false, cell, xf);
        });
}

void PointQuery(Vector2 point, uint32_t mask, std::vector<Collider2D*>& out, bool firstOnly) {
    b2Vec2 p = ToB2(point);
    // A box without size is enough here, as Box2D's box overlap counts touching edges.
    Query(
        b2AABB{p, p}, mask,
        [p](const b2Shape& shape, const b2Transform& xf) { return shape.TestPoint(xf, p); }, out,
        firstOnly);
}

// Overlap of a query shape (at the identity transform) with a fixture's shape.
void ShapeQuery(const b2Shape& shape, uint32_t mask, std::vector<Collider2D*>& out,
                bool firstOnly) {
    // Query shapes hold world coordinates in their own points, so they need no transform.
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    // Child 0 is the whole shape, since the query shapes are a polygon or a circle.
    shape.ComputeAABB(&box, identity, 0);
    auto test = [&shape, &identity](const b2Shape& other, const b2Transform& xf) {
        for (int i = 0; i < other.GetChildCount(); ++i) {
            if (b2TestOverlap(&shape, 0, &other, i, identity, xf)) {
                return true;
            }
        }
        return false;
    };
    Query(box, mask, test, out, firstOnly);
}

b2PolygonShape QueryBox(Vector2 center, Vector2 size, float angle) {
    b2PolygonShape box;
    // Box2D takes half extents. A negative size works like its positive, and a size of 0 becomes a
    // box two slops wide (0.01 by default), because a polygon needs some area.
    box.SetAsBox(std::max(std::abs(size.x) * 0.5f, b2_linearSlop),
                 std::max(std::abs(size.y) * 0.5f, b2_linearSlop), ToB2(center), angle * kDegToRad);
    // Polygon fixtures keep their own skin, so one closer than that to the query box still counts
    // as overlapping.
    box.m_radius = 0.0f;  // the query box is exact, without the polygon skin
    return box;
}

b2CircleShape QueryCircle(Vector2 center, float radius) {
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    // A negative radius becomes 0, which makes the circle a single point.
    circle.m_radius = std::max(radius, 0.0f);
    return circle;
}

Collider2D* First(const std::vector<Collider2D*>& found) {
    return found.empty() ? nullptr : found.front();
}

class RayCollector : public b2RayCastCallback {
  public:
    RayCollector(uint32_t mask, bool hitTriggers, float length, std::vector<RaycastHit2D>& hits)
        : mask_(mask), hitTriggers_(hitTriggers), length_(length), hits_(hits) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Add(PhysicsWorld::ColliderOf(fixture), fixture->IsSensor(), FromB2(point), FromB2(normal),
            fraction);
        return 1.0f;  // keep going, unclipped: we want every hit
    }

    // Takes hits from three sources: Box2D's ray cast, shapes around the origin and merged cells.
    // `fraction` runs from 0 to 1 along the ray, so 0.25 on a ray 10 long is a distance of 2.5.
    void Add(Collider2D* c, bool sensor, Vector2 point, Vector2 normal, float fraction) {
        if (!c || !c->gameObject() || (sensor && !hitTriggers_) ||
            !Layers::MaskContains(mask_, c->gameObject()->layer())) {
            return;
        }
        // One hit per collider: the nearest of its fixtures.
        for (RaycastHit2D& hit : hits_) {
            if (hit.collider == c) {
                // Strictly less, so a hit at fraction 0 from a shape around the origin is never
                // replaced.
                if (fraction < hit.fraction) {
                    hit = {c, point, normal, fraction * length_, fraction};
                }
                return;
            }
        }
        hits_.push_back({c, point, normal, fraction * length_, fraction});
    }

    bool hitTriggers() const { return hitTriggers_; }

  private:
    uint32_t mask_;
    bool hitTriggers_;
    float length_;
    std::vector<RaycastHit2D>& hits_;
};

class StartInside : public b2QueryCallback {
  public:
    StartInside(RayCollector& rays, b2Vec2 origin, Vector2 direction)
        : rays_(rays), origin_(origin), direction_(direction) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (fixture->TestPoint(origin_)) {
            // No surface was crossed, so the normal simply points back against the ray. Add
            // applies the mask and trigger rules.
            rays_.Add(PhysicsWorld::ColliderOf(fixture), fixture->IsSensor(), FromB2(origin_),
                      direction_ * -1.0f, 0.0f);
        }
        return true;
    }

  private:
    RayCollector& rays_;
    b2Vec2 origin_;
    Vector2 direction_;
};

}  // namespace

Rigidbody2D* RaycastHit2D::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

GameObject* RaycastHit2D::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

Vector2 Physics2D::gravity() {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->gravity() : Vector2{};
}

void Physics2D::SetGravity(Vector2 gravity) {
    // Without a world the value is dropped, not saved for a later one.
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        world->SetGravity(gravity);
    }
}

bool Physics2D::queriesHitTriggers() {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->settings().queriesHitTriggers : true;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        world->settings().queriesHitTriggers = hit;
    }
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // Contacts between the two layers end (or may begin) at the next step. Rare, so every
    // fixture is refiltered.
    if (PhysicsWorld* world = PhysicsWorld::Current()) {
        world->settings().IgnoreLayerCollision(layerA, layerB, ignore);
        for (b2Body* b = world->world().GetBodyList(); b; b = b->GetNext()) {
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
                // Flags the fixture's contacts for the filter and touches its proxies, so that
                // pairs without a contact are considered again too.
                f->Refilter();
            }
        }
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    PhysicsWorld* world = PhysicsWorld::Current();
    // False without a world, in line with GetLayerCollisionMask, which then reports that a layer
    // meets all others.
    return world && !world->settings().LayersCollide(layerA, layerB);
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) {
    PhysicsWorld* world = PhysicsWorld::Current();
    // The mask keeps the index within 0..31: layer 33 reads entry 1.
    return world ? world->settings().collisionMasks[layer & 31] : kAllLayers;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
    std::vector<Collider2D*> found;
    // Stops at the first match. Where several colliders overlap, which one comes back depends on
    // the broad phase, not on distance.
    PointQuery(point, layerMask, found, true);
    return First(found);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, uint32_t layerMask) {
    std::vector<Collider2D*> found;
    // Listed in the order found, fixtures ahead of merged cells; the same holds for the box and
    // circle versions.
    PointQuery(point, layerMask, found, false);
    return found;
}

Collider2D* Physics2D::OverlapBox(Vector2 center, Vector2 size, float angle, uint32_t layerMask) {
    std::vector<Collider2D*> found;
    ShapeQuery(QueryBox(center, size, angle), layerMask, found, true);
    return First(found);
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, float angle,
                                                  uint32_t layerMask) {
    std::vector<Collider2D*> found;
    ShapeQuery(QueryBox(center, size, angle), layerMask, found, false);
    return found;
}

Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, uint32_t layerMask) {
    std::vector<Collider2D*> found;
    ShapeQuery(QueryCircle(center, radius), layerMask, found, true);
    return First(found);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius,
                                                     uint32_t layerMask) {
    std::vector<Collider2D*> found;
    ShapeQuery(QueryCircle(center, radius), layerMask, found, false);
    return found;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                uint32_t layerMask) {
    std::vector<RaycastHit2D> hits;
    PhysicsWorld* world = PhysicsWorld::Current();
    Vector2 dir = direction.Normalized();
    // A zero direction gives no ray. Written as a negated comparison, the distance check turns
    // away NaN as well as negative values.
    if (!world || (dir.x == 0.0f && dir.y == 0.0f) || !(distance >= 0.0f)) {
        return hits;
    }
    // The direction has length 1 by now, so this is the ray's length in world units; infinity
    // becomes 1.0e5.
    float length = std::min(distance, kMaxRayLength);
    RayCollector rays(layerMask, world->settings().queriesHitTriggers, length, hits);
    b2Vec2 p1 = ToB2(origin);
    // Box2D reports no hit for a ray that starts inside a shape; we report distance 0.
    StartInside inside(rays, p1, dir);
    // Runs for a distance of 0 too, so such a ray still reports what lies at its origin.
    world->world().QueryAABB(&inside, b2AABB{p1, p1});
    b2Vec2 p2 = ToB2(origin + dir * length);
    // Box2D asserts that a ray has some length.
    if (length > 0.0f) {
        world->world().RayCast(&rays, p1, p2);
    }
    // The merged cells along the ray, each as the box it stands for.
    b2RayCastInput input{p1, p2, 1.0f};
    // Sorting the end points with b2Min and b2Max gives a valid box for rays going left or down as
    // well. A long diagonal ray has a large box, so many cells are visited that the exact test
    // then rejects.
    world->chunkShapes().ForEachCell(
        b2AABB{b2Min(p1, p2), b2Max(p1, p2)},
        [&](Collider2D* c, const b2PolygonShape& cell, const b2Transform& xf) {
            b2RayCastOutput out;
            // Asked first, because a polygon ray cast finds nothing from inside the shape.
            if (cell.TestPoint(xf, p1)) {
                rays.Add(c, false, origin, dir * -1.0f, 0.0f);
            } else if (length > 0.0f && cell.RayCast(&out, input, xf, 0)) {
                // For a ray from (0, 0) to (10, 0) and a cell centred at (5, 0), the near face
                // lies at fraction 0.45, which gives the point (4.5, 0).
                rays.Add(c, false, FromB2(p1 + out.fraction * (p2 - p1)), FromB2(out.normal),
                         out.fraction);
            }
            return true;
        });
    // Neither pass delivers hits by distance. The stable sort leaves equal fractions in the order
    // found, so shapes around the origin come first, fixtures before cells.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.fraction < b.fraction;
    });
    return hits;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                uint32_t layerMask) {
    // Gathers and sorts every hit to take the nearest, so it costs as much as RaycastAll. A miss
    // returns a default hit.
    auto hits = RaycastAll(origin, direction, distance, layerMask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

}  // namespace engine
