/*
 * Drives a hostile that chases and hits the player. Each frame clears the input and hands it to
 * EnemyActionUpdate, which fills it and calls back into Attack when the player is close; the
 * physics step then turns the wish into body velocity. Init must run first, because both hooks
 * depend on the player it looks up.
 */
#include "game/creatures/Enemy.hpp"

#include "engine/physics/Physics2D.hpp"
#include "game/core/GameLanuncher.hpp"

void Enemy::Init() {
    OrganismBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    playerManager = launcher ? launcher->GetManager<PlayerManager>() : nullptr;
    player = playerManager ? playerManager->GetPlayer() : nullptr;
    if (roleAnimator) {
        roleAnimator->speed = 1.0f;
    }
    // Getting up as it enters the world.
    PlayAnimation("ldie");
    SetMoveState();
}

void Enemy::OnUpdate() {
    OrganismBase::OnUpdate();
    Player* target = player.Get();
    if (!target || isDead) {
        return;
    }
    inputDirction = {};
    EnemyActionUpdate(target->GetCentralPoint(), inputDirction);
    SetMoveState();
}

void Enemy::OnFixedUpdate() {
    if (player && !isDead) {
        RigidbodyMove(true);
    }
}

void Enemy::Attack(float hurt) {
    if (attackCDTime > 0) {
        return;
    }
    // The cooldown starts before the search, so a swing that finds nothing still costs attackCD
    // seconds.
    attackCDTime = attackCD;
    engine::Vector3 center = gameObject()->position() + roleCenterUpOffset;
    std::vector<engine::Collider2D*> found = engine::Physics2D::OverlapCircleAll(
        center.xy(), attackRadius, static_cast<uint32_t>(attackLayer));
    for (engine::Collider2D* collider : found) {
        if (!collider || collider->gameObject() == gameObject() || collider->isTrigger()) {
            continue;
        }
        // A solid collider without an OrganismBase takes no damage but still ends the search.
        if (OrganismBase* target = collider->gameObject()->GetComponent<OrganismBase>()) {
            target->OnDamage(hurt, gameObject()->position(), repelPower);
        }
        break;
    }
    PlayAnimation("attack_1");
}

void Enemy::OnDamage(float value, engine::Vector3 worldPos, float repelPower) {
    TakeDamage(value, worldPos, repelPower);
}
