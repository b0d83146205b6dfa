/*
 * Keeps a component and its Box2D body in step, making the body only while the object is alive in
 * a scene and a physics world runs. Settings such as drag and gravity scale stay in fields as well
 * as on the body, so EnsureBody can build one from them later. Awake makes the body and draws in
 * colliders that sit elsewhere; ReleaseBody destroys it and lets living colliders attach again.
 * Poses travel both ways: WriteBack carries the body's to the object, OnTransformChanged the
 * object's to the body, and writingBack_ stops the first from setting off the second.
 */
#include "engine/physics/Rigidbody2D.hpp"

#include <box2d/box2d.h>

#include <array>
#include <string_view>

#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/ShapeList.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

constexpr std::array<std::string_view, 3> kBodyTypeNames{"Dynamic", "Kinematic", "Static"};

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Dynamic:
            return b2_dynamicBody;
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
    }
    // Reached only by a value outside the enum, which then counts as dynamic.
    return b2_dynamicBody;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // Does nothing when OnDestroy has already let the body go.
    ReleaseBody();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (body_ && body_->GetType() != ToB2(type)) {
        body_->SetType(ToB2(type));
        // Box2D's SetType works the mass out from the fixtures again, so the mass set here has to
        // be put back.
        ApplyMass();
        WakeBodiesAround(body_);
    }
}

Vector2 Rigidbody2D::velocity() const {
    return body_ ? FromB2(body_->GetLinearVelocity()) : pendingVelocity_;
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    if (body_) {
        body_->SetLinearVelocity(ToB2(velocity));
    } else {
        pendingVelocity_ = velocity;
    }
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (body_) {
        body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
    }
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!body_) {
        // Without a body an impulse becomes the velocity it would have caused, kept for
        // EnsureBody: (6, 0) on mass 2 adds (3, 0). A force needs a step to act over, so it is
        // dropped.
        if (mode == ForceMode2D::Impulse && mass_ > 0.0f) {
            pendingVelocity_ += force / mass_;
        }
        return;
    }
    if (mode == ForceMode2D::Impulse) {
        body_->ApplyLinearImpulseToCenter(engine::ToB2(force), true);
    } else {
        body_->ApplyForceToCenter(engine::ToB2(force), true);
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // A sleeping body is not integrated, so it would hang where it is under the new gravity
        // until something else woke it.
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) {
        body_->SetFixedRotation(freeze);  // resets the mass data
        ApplyMass();
    }
}

void Rigidbody2D::SetMass(float mass) {
    mass_ = mass;
    ApplyMass();
}

void Rigidbody2D::SetDrag(float drag) {
    drag_ = drag;
    if (body_) {
        body_->SetLinearDamping(drag);
    }
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (body_) {
        body_->SetAngularDamping(drag);
    }
}

Vector2 Rigidbody2D::position() const {
    if (body_) {
        return FromB2(body_->GetPosition());
    }
    return gameObject() ? gameObject()->position().xy() : Vector2{};
}

float Rigidbody2D::rotation() const {
    if (body_) {
        return body_->GetAngle() * kRadToDeg;
    }
    return gameObject() ? gameObject()->rotation() : 0.0f;
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) {
        body_->SetAwake(true);
    }
}

void Rigidbody2D::Awake() {
    if (!EnsureBody()) {
        return;
    }
    // Colliders below that already sit on a static body of their own (or on a rigid body
    // further up) move onto this one.
    std::vector<Collider2D*> colliders;
    gameObject()->GetComponentsInChildren<Collider2D>(colliders, true);
    for (Collider2D* c : colliders) {
        // Only colliders that already have a body are moved, and only if their search for a rigid
        // body now ends at this one.
        if (c->body_ && c->rigidbody_ != this && c->FindRigidbody() == this) {
            c->Reattach();
        }
    }
}

void Rigidbody2D::OnDestroy() {
    // Set before the release, because the colliders attach again during it; if one asks this
    // component for a body, EnsureBody answers null instead of making a new one.
    destroying_ = true;
    ReleaseBody();
}

void Rigidbody2D::OnEnable() {
    if (body_) {
        body_->SetEnabled(true);
    } else {
        EnsureBody();
    }
}

void Rigidbody2D::OnDisable() {
    if (body_) {
        // The disabled body keeps its fixtures and velocity but leaves collision and stepping, so
        // OnEnable can simply switch it back on.
        body_->SetEnabled(false);
    }
}

void Rigidbody2D::OnTransformChanged() {
    // A move made by WriteBack came from the body itself. Passing it back would reset the body's
    // sleep timer after each step, and it could never fall asleep.
    if (!body_ || writingBack_) {
        return;
    }
    GameObject* go = gameObject();
    body_->SetTransform(engine::ToB2(go->position().xy()), go->rotation() * kDegToRad);
    body_->SetAwake(true);
    if (bodyType_ != RigidbodyType2D::Dynamic) {
        WakeBodiesAround(body_);
    }
}

void Rigidbody2D::Fields(FieldVisitor& v) {
    v.Field("bodyType", bodyType_, kBodyTypeNames);
    v.Field("gravityScale", gravityScale_);
    v.Field("freezeRotation", freezeRotation_);
    v.Field("mass", mass_);
    v.Field("drag", drag_);
    v.Field("angularDrag", angularDrag_);
}

// Returns the existing body or makes one from the stored settings, so calling it again is
// harmless. Callers must expect null: while being destroyed, outside a scene or without a physics
// world there is no body.
b2Body* Rigidbody2D::EnsureBody() {
    if (body_) {
        return body_;
    }
    GameObject* go = gameObject();
    if (destroying_ || !IsAlive() || !go || !go->IsAlive() || !go->scene()) {
        return nullptr;
    }
    world_ = PhysicsWorld::Current();
    if (!world_) {
        return nullptr;
    }
    body_ = world_->CreateBody(ToB2(bodyType_), go->position().xy(), go->rotation());
    body_->SetGravityScale(gravityScale_);
    body_->SetFixedRotation(freezeRotation_);
    body_->SetLinearDamping(drag_);
    body_->SetAngularDamping(angularDrag_);
    // Velocity set before there was a body, or saved by ReleaseBody from the last one.
    body_->SetLinearVelocity(engine::ToB2(pendingVelocity_));
    body_->SetEnabled(isActiveAndEnabled());
    world_->AddRigidbody(this);
    return body_;
}

void Rigidbody2D::ReleaseBody() {
    if (!body_) {
        return;
    }
    pendingVelocity_ = FromB2(body_->GetLinearVelocity());
    // Taken out of the member first: colliders edit colliders_ as they detach and attach, which
    // would upset the loops below.
    std::vector<Collider2D*> colliders = std::move(colliders_);
    colliders_.clear();
    world_->RemoveRigidbody(this);
    world_->DestroyBody(body_);
    body_ = nullptr;
    // Destroying the body freed its fixtures too, so every collider drops its pointers before the
    // first one attaches again.
    for (Collider2D* c : colliders) {
        c->ForgetBody();
    }
    // Colliders that stay (only this component went) fall back to bodies of their own.
    for (Collider2D* c : colliders) {
        if (c->IsAlive()) {
            c->Attach();
        }
    }
}

// Scales the mass the fixtures give to mass_, and the inertia by the same factor, leaving the
// centre alone. Fixtures of mass 4 and inertia 2 with mass_ 1 give k = 0.25, so mass 1 and inertia
// 0.5. A mass_ of zero or less leaves the body as it is.
void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody || mass_ <= 0.0f) {
        return;
    }
    body_->ResetMassData();
    b2MassData data;
    body_->GetMassData(&data);
    if (data.mass <= 0.0f) {
        return;
    }
    float k = mass_ / data.mass;
    data.mass = mass_;
    data.I *= k;
    body_->SetMassData(&data);
}

void Rigidbody2D::WriteBack() {
    // A sleeping body has not moved, so its object is spared a transform change.
    if (!body_ || !body_->IsEnabled() || body_->GetType() != b2_dynamicBody || !body_->IsAwake()) {
        return;
    }
    GameObject* go = gameObject();
    b2Vec2 p = body_->GetPosition();
    writingBack_ = true;
    go->SetPosition({p.x, p.y, go->position().z});
    if (!freezeRotation_) {
        // Box2D's angle is a world angle, while the object stores a local one. World 50 and local
        // 20 mean the parent is at 30, so a body at 75 gives local 45.
        float parentRotation = go->rotation() - go->localRotation();
        go->SetLocalRotation(body_->GetAngle() * kRadToDeg - parentRotation);
    }
    writingBack_ = false;
}

}  // namespace engine
