// A Box2D body driven by physics (Dynamic), by code (Kinematic) or fixed (Static). Colliders on
// its object and below it become its fixtures. Dynamic bodies write their pose back to the
// object after every step; any other move of the object's transform (own, an ancestor's,
// re-parenting) teleports the body.
//
// Mass is a setting of its own, as in the editor (default 1), not the sum of shape areas; the
// fixtures' shape only places the centre of mass and the inertia.
#pragma once

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
  public:
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }

    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    // Degrees per second.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // A force acts over the next step; an impulse changes the velocity at once.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    float mass() const { return mass_; }
    void SetMass(float mass);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // The body's pose (the object's while it has no body).
    Vector2 position() const;
    float rotation() const;
    bool IsAwake() const;
    void WakeUp();

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChanged() override;
    void Fields(FieldVisitor& v) override;

  private:
    friend class Collider2D;
    friend class PhysicsWorld;

    b2Body* EnsureBody();
    void ReleaseBody();
    void ApplyMass();
    void WriteBack();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;  // each collider removes itself when it detaches
    size_t worldIndex_ = 0;
    bool writingBack_ = false;
    bool destroying_ = false;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1.0f;
    // Game creatures stand upright, so this is on unless a template says otherwise.
    bool freezeRotation_ = true;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    Vector2 pendingVelocity_;
};

}  // namespace engine
