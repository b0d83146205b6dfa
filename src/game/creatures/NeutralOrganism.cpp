/*
 * Lets a creature wander at walking speed: the frame hook turns RandomMove's direction into a
 * velocity wish, which the physics step applies.
 */
#include "game/creatures/NeutralOrganism.hpp"

void NeutralOrganism::Init() {
    OrganismBase::Init();
    if (roleAnimator) {
        roleAnimator->speed = 1.0f;
    }
    PlayAnimation("idle");
}

void NeutralOrganism::OnUpdate() {
    OrganismBase::OnUpdate();
    if (isDead) {
        return;
    }
    inputDirction = {};
    RandomMove(inputDirction);
    desiredVelocity = {inputDirction.x * maxWalkSpped, 0, 0};
    SetMoveState();
    DestroyIfFellOutOfLevel();
}

void NeutralOrganism::OnFixedUpdate() {
    if (!isDead) {
        RigidbodyMove(true);
    }
}

void NeutralOrganism::OnDamage(float value, engine::Vector3 worldPos, float repelPower) {
    // Hits on a body waiting to be recycled are ignored, so it neither flashes nor sounds again.
    if (isDead) {
        return;
    }
    TakeDamage(value, worldPos, repelPower);
}
