// Base of every creature, the player included: health and its floating bar, death with a
// weighted drop and the return to the pool, the shared movement step (a body whose horizontal
// speed is driven towards a wish with bounded acceleration, one-shot jump and knock-back
// requests, climbing, ground from contact normals, facing by mirroring "Root") and the two AI
// routines, wandering and chasing. Subclasses decide what the creature wants each frame and
// call the movement step each physics step.
//
// Invariants: 0 <= currentHP <= maxHP; `comp` holds the hooks exactly while the creature is
// between Init and its recycling or destruction; onGround, desiredJump and desiredRepelled live
// for one movement step at most.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.hpp"
#include "engine/core/Math.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/rx/Disposable.hpp"
#include "game/core/CallBack.hpp"
#include "game/core/PoolObject.hpp"
#include "game/creatures/OrganismDropData.hpp"

class GameService;
class ItemService;
class MapManager;
class PoolManager;
class UserDataService;

class OrganismBase : public PoolObject {
  public:
    int organismID = 0;
    engine::Ref<engine::GameObject> root;
    float maxHP = 3.0f;
    bool isDead = false;
    // Layer masks (bit n selects layer n).
    int attackLayer = 0;
    int blockLayer = 0;
    engine::Ref<engine::GameObject> hpSpriteRoot;
    // The bar's fill; its width is its local x scale, in the units of its parent.
    engine::Ref<engine::SpriteRenderer> hpSprite;
    float hpSpriteStartWidth = 0.0f;
    std::vector<OrganismDropData> dropItems;
    float maxWalkSpped = 2.0f;
    int randomWalkRange = 5;
    float randomIdleMaxDurction = 5.0f;
    float maxRunSpeed = 4.0f;
    float maxAcceleration = 500.0f;
    float jumpHeight = 12.0f;
    float attackPower = 10.0f;
    float attackCD = 1.0f;
    float attackRadius = 1.0f;
    float repelPower = 20.0f;
    float vigilanceRadius = 5.0f;
    float maxFollowRadius = 10.0f;
    float attackCDTime = 0.0f;
    // Forgiveness of the jump, 0 for creatures that jump by rule: a jump asked for up to
    // `coyoteTime` seconds after the feet left the ground still jumps, one asked for up to
    // `jumpBufferTime` seconds before they land jumps on landing.
    float coyoteTime = 0.0f;
    float jumpBufferTime = 0.0f;
    // How far a knock-back carries the creature before its own drive takes over again, so a
    // hit reads however hard it was; with 0 the drive starts taking it back at the next step.
    float knockBackDistance = 0.0f;
    // Seconds before a harmful block may hurt this creature again while it stays on it.
    float harmCDTime = 0.0f;

    engine::Ref<engine::Rigidbody2D> body;
    engine::Ref<engine::Collider2D> bodyCollider;
    engine::Vector2 inputDirction{};
    bool desiredClimb = false;
    bool desiredJump = false;
    bool desiredRepelled = false;
    engine::Vector3 desiredRepelledDirction{};
    engine::Vector2 velocity{};
    engine::Vector3 desiredVelocity{};
    engine::Vector3 randomMoveTarget{};
    bool onGround = false;
    engine::Vector3 roleCenterPoint{};
    engine::Vector3 roleCenterUpOffset{};

    engine::Ref<engine::Animator> roleAnimator;
    engine::Ref<PoolManager> poolManager;
    engine::Ref<MapManager> mapManager;
    ItemService* itemService = nullptr;
    GameService* gameService = nullptr;
    UserDataService* userDataService = nullptr;
    std::unique_ptr<engine::CompositeDisposable> comp;
    CallBack<const engine::Collision2D&> onCollisionEnter;
    CallBack<const engine::Collision2D&> onCollisionStay;

    float currentHP = 0.0f;
    int dropTotalWeights = 0;
    int checkLevel = -1;
    float idleDurction = 0.0f;
    float randomMoveDurction = 0.0f;
    bool isFollowing = false;
    bool isRandomMoveing = false;
    engine::Disposable delayCheckLevelCompleteDisposable;
    engine::Disposable showHPDisposable;

    // Hostile and neutral creatures lie dead this long before they drop and go back to the pool.
    static constexpr float kDeathRecycleDelay = 1.0f;

    ~OrganismBase() override;

    virtual void Init();
    virtual void OnUpdate();
    virtual void OnFixedUpdate() {}
    virtual void Attack(float hurt);
    virtual void OnDamage(float value, engine::Vector3 worldPos, float repelPower);
    virtual void Dead(float delayRecycleTime);
    virtual void OnRecycle();

    float CurrentHP() const { return currentHP; }
    bool AddOnSubHP_OutIsDead(float value);
    void UpdateHPSprite();
    void Drop();
    void RandomMove(engine::Vector2& inputDirction);
    void EnemyActionUpdate(engine::Vector3 target, engine::Vector2& inputDirction);

    void RigidbodyMove(bool isAI);
    engine::Vector3 GetDirction() const;
    void ReSetRootDirction();
    // Turns "Root" to face the sign of `x`; 0 leaves the facing as it is.
    void FaceTowards(float x);

    // A harmful block touched: hurts by `value` unless the last such hurt is less than its
    // block's `interval` ago, so standing on spikes costs a steady rate however the creature
    // bounces on them or how many of them it touches.
    void HarmTouch(float value, engine::Vector3 from, float repelPower, float interval);
    // Whether hits glance off for now (the player just after a hit).
    virtual bool Invulnerable() const { return false; }

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;

  protected:
    void PlayAnimation(const std::string& state);
    // "State" follows the input: 1 while the creature means to move sideways, else 0.
    void SetMoveState();
    // In a level game a creature that fell below the map is removed; its destruction schedules
    // the level check.
    void DestroyIfFellOutOfLevel();
    // How hostile and neutral creatures take a hit: knock-back, then health; at 0 they die
    // (recycled a second later), otherwise they flinch.
    void TakeDamage(float value, engine::Vector3 worldPos, float repelPower);
    // Whether the per-frame and per-step hooks run now: only a dead creature outside a running
    // game sits still.
    bool HooksRun() const;

  private:
    // Serves a jump request, or keeps it for `jumpBufferTime`; takes off from the ground or
    // within `coyoteTime` of leaving it.
    void JumpStep(float dt);
    void CheckLevelComplete();
    void EvaluateGround(const engine::Collision2D& collision);
    void DisposeComp();

    // Seconds since the feet were last on the ground and since the last jump request not yet
    // served; the knock-back's carry still to go.
    float airTime_ = kLongAgo;
    float jumpAskedAgo_ = kLongAgo;
    float knockBackLeft_ = 0.0f;
    static constexpr float kLongAgo = 1e6f;
};
