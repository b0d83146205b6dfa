#include "game/creatures/Enemy_Burst.hpp"

void Enemy_Burst::Fields(engine::FieldVisitor& v) {
    Enemy::Fields(v);
    v.Field("colorChangeSprite", colorChangeSprite);
    FuseFields(v);
}

void Enemy_Burst::Init() {
    Enemy::Init();
    // A reused exploder may come back mid-fuse (its map was cleared) or blown up.
    StopFuse();
    isIgnite = false;
    if (root) {
        root->SetActive(true);
    }
    SetFlashColor(kWhite);
}

void Enemy_Burst::OnUpdate() {
    if (isIgnite) {
        return;
    }
    Enemy::OnUpdate();
}

void Enemy_Burst::OnFixedUpdate() {
    if (isIgnite) {
        inputDirction = {};
    }
    // Burning or dead, it still falls and slides to a stop.
    RigidbodyMove(true);
}

void Enemy_Burst::Attack(float) {
    Ignite();
}

void Enemy_Burst::Ignite() {
    if (isIgnite || isDead) {
        return;
    }
    isIgnite = true;
    inputDirction = {};
    PlayAnimation("attack_1");
    desiredJump = false;
    desiredVelocity = {};
    if (body) {
        body->SetVelocity({});
    }
    LightFuse(gameObject());
}

void Enemy_Burst::TNTBurst() {
    Blast(gameObject(), attackPower, repelPower);
    if (root) {
        root->SetActive(false);
    }
    Dead(kDeathRecycleDelay);
}

void Enemy_Burst::Dead(float delayRecycleTime) {
    StopFuse();
    SetFlashColor(kWhite);
    Enemy::Dead(delayRecycleTime);
}

void Enemy_Burst::OnRecycle() {
    // A fuse left burning would blow up the pool.
    StopFuse();
    Enemy::OnRecycle();
}

void Enemy_Burst::OnDestroy() {
    StopFuse();
    Enemy::OnDestroy();
}

void Enemy_Burst::SetFlashColor(engine::Color color) {
    if (engine::SpriteRenderer* sprite = colorChangeSprite.Get()) {
        sprite->color = color;
    }
}
