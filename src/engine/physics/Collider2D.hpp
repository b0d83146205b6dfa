// Base of the 2D colliders. A collider is one or more fixtures on a body: the body of the
// Rigidbody2D on its object or nearest ancestor, or else a static body of its own that follows
// the object's transform, or the chunk body of the world it lies in when it shares chunk bodies
// (the world's blocks: many, static, rarely moved). Shapes are built in the body's frame from the
// object's full world matrix, so world scale (a mirroring negative scale included) and offsets
// below a rigid body come out right; they are rebuilt only when that matrix changes shape, never
// per frame.
//
// Fixtures exist exactly while the collider is awake, enabled and active in the hierarchy. On a
// chunk body, the fixtures still belong to this collider alone: contacts and queries answer with
// it, and moving or changing it rebuilds only its own fixtures.
//
// A collider that also merges into its chunk (`mergesInChunk`) and is a solid unit box on a cell
// of that chunk gives its cell to the chunk's merged rectangles instead of having fixtures:
// contacts and queries still answer with it, with the box it would have had. Any other shape,
// and a trigger, keeps fixtures of its own on the chunk body.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/physics/ChunkShapeSet.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;
struct ShapeList;

struct Bounds2D {
    Vector2 center;
    Vector2 size;
    Vector2 min() const { return center - size * 0.5f; }
    Vector2 max() const { return center + size * 0.5f; }
    Vector2 extents() const { return size * 0.5f; }
};

class Collider2D : public Component {
  public:
    Collider2D();
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    // Without a rigid body: fixtures on the shared static body of the chunk, not a body of its own.
    bool sharesChunkBody() const { return sharesChunkBody_; }
    void SetSharesChunkBody(bool shares);
    // Sharing the chunk body, and a solid unit cell: merged with its neighbours there.
    bool mergesInChunk() const { return mergesInChunk_; }
    void SetMergesInChunk(bool merges);

    Rigidbody2D* attachedRigidbody() const;
    // World-space box around the shape (without Box2D's polygon skin).
    Bounds2D bounds() const;
    // Whether the world point lies in this collider (false while it has no fixtures).
    bool OverlapPoint(Vector2 point) const;
    // Never reused within a process; orders contact pairs.
    uint64_t id() const { return id_; }
    bool hasFixtures() const { return !fixtures_.empty() || cell_; }
    // Whether its shape is a cell of its chunk's merged rectangles.
    bool isMergedCell() const { return static_cast<bool>(cell_); }
    // Whether a component of its object, or of its rigid body's object, listens to its
    // collisions (or triggers).
    bool HasContactListeners(bool trigger) const;

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChanged() override;
    void Fields(FieldVisitor& v) override;

    // The shapes in the frame given by `toBody` (object-local → body-local).
    virtual void BuildShapes(const Affine2& toBody, ShapeList& out) const = 0;

  protected:
    // Subclasses call this after changing their geometry.
    void ShapeChanged();

  private:
    friend class Rigidbody2D;

    Rigidbody2D* FindRigidbody() const;
    void Attach();
    void Detach();
    void Reattach();
    void CreateFixtures();
    void DestroyFixtures();
    // Called by the rigid body when its Box2D body goes away with our fixtures on it.
    void ForgetBody();
    Affine2 ShapeMatrix() const;
    void WakeBodiesNearby();
    // Puts the shapes into the chunk's merged cells when they are one solid unit cell there.
    bool MergeIntoChunk(const ShapeList& shapes);

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;            // the body our fixtures are on
    b2Body* ownBody_ = nullptr;         // set when that body is our own static one
    b2Body* chunkBody_ = nullptr;       // set when it is the shared body of a chunk
    Rigidbody2D* rigidbody_ = nullptr;  // set when it belongs to a Rigidbody2D
    std::vector<b2Fixture*> fixtures_;
    ChunkShapeSet::Slot cell_;  // set while merged into the chunk's cells
    Affine2 shapeMatrix_;
    uint64_t id_;
    bool isTrigger_ = false;
    Vector2 offset_;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    bool sharesChunkBody_ = false;
    bool mergesInChunk_ = false;
};

}  // namespace engine
