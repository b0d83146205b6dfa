#include "game/creatures/OrganismBase.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GameSound.hpp"
#include "game/core/PoolManager.hpp"
#include "game/core/WeightedPick.hpp"
#include "game/creatures/HitFlash.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/world/MapManager.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// Lands exactly on the target once it is within maxDelta, so it does not overshoot: from 1 towards
// 4 by 2 gives 3, then 4.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

float Length(Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A floor under the creature: up to about 25.8 degrees from level.
constexpr float kGroundNormalY = 0.9f;
constexpr float kHPShowSeconds = 10.0f;
constexpr float kGiveUpWanderSeconds = 10.0f;
constexpr float kLevelCheckDelay = 0.5f;
constexpr float kFellOutOfLevelY = -15.0f;
// A creature rising faster than this is already in a jump.
constexpr float kJumpRiseLimit = 0.1f;
// The longest a knock-back holds off the creature's own drive, seconds.
constexpr float kMaxKnockBackCarry = 0.25f;
// Sums of physics steps reach a time limit only up to rounding.
constexpr float kTimeSlack = 1e-4f;

// Init sums the weights in an int; at this weight per row, 2147 rows still fit.
constexpr int kMaxDropWeight = 1'000'000;
constexpr int kMaxDropCount = 1000;

// The drop table as a document writes it: a list of {"id", "weights", "count"}. A list of
// anything else leaves the table as it was; a row that is not such an object is left out.
void ReadDropItems(const engine::Json& rows, const std::string& where,
                   std::vector<OrganismDropData>& out) {
    if (!rows.is_array()) {
        engine::Log::Error("Field of the wrong type: " + where);
        return;
    }
    std::vector<OrganismDropData> drops;
    for (size_t i = 0; i < rows.size(); ++i) {
        engine::JsonFieldReader r(rows[i], where + "[" + std::to_string(i) + "]");
        OrganismDropData d;
        r.Read("id", d.id);
        // The weights are summed and drawn from, the count is dropped one by one.
        r.ReadInRange("weights", d.weights, 0, kMaxDropWeight);
        r.ReadInRange("count", d.count, 0, kMaxDropCount);
        if (rows[i].is_object()) {
            drops.push_back(d);
        }
    }
    out = std::move(drops);
}

}  // namespace

OrganismBase::~OrganismBase() {
    // The pending level check holds nothing of this creature and stays due.
    DisposeComp();
    showHPDisposable.Dispose();
}

void OrganismBase::Fields(engine::FieldVisitor& v) {
    PoolObject::Fields(v);
    v.Field("organismID", organismID);
    v.Field("maxHP", maxHP);
    v.LayerMaskField("attackLayer", attackLayer);
    v.LayerMaskField("blockLayer", blockLayer);
    v.Field("hpSpriteRoot", hpSpriteRoot);
    v.Field("hpSprite", hpSprite);
    engine::Json drops = engine::Json::array();
    for (const OrganismDropData& d : dropItems) {
        drops.push_back({{"id", d.id}, {"weights", d.weights}, {"count", d.count}});
    }
    v.Field("dropItems", drops);
    if (v.IsReading()) {
        ReadDropItems(drops, v.Describe("dropItems"), dropItems);
    }
    v.Field("maxWalkSpped", maxWalkSpped);
    v.Field("randomWalkRange", randomWalkRange);
    v.Field("randomIdleMaxDurction", randomIdleMaxDurction);
    v.Field("maxRunSpeed", maxRunSpeed);
    v.Field("maxAcceleration", maxAcceleration);
    v.Field("jumpHeight", jumpHeight);
    v.Field("attackPower", attackPower);
    v.Field("attackCD", attackCD);
    v.Field("attackRadius", attackRadius);
    v.Field("repelPower", repelPower);
    v.Field("vigilanceRadius", vigilanceRadius);
    v.Field("maxFollowRadius", maxFollowRadius);
    v.Field("coyoteTime", coyoteTime);
    v.Field("jumpBufferTime", jumpBufferTime);
    v.Field("knockBackDistance", knockBackDistance);
}

void OrganismBase::Init() {
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        gameService = launcher->GetService<GameService>();
        itemService = launcher->GetService<ItemService>();
        userDataService = launcher->GetService<UserDataService>();
        poolManager = launcher->GetManager<PoolManager>();
        mapManager = launcher->GetManager<MapManager>();
    }

    engine::GameObject* go = gameObject();
    root = go->Find("Root");
    roleAnimator = nullptr;
    if (root && root->childCount() > 0) {
        roleAnimator = root->GetChild(0)->GetComponent<engine::Animator>();
    }

    body = go->GetComponent<engine::Rigidbody2D>();
    if (body) {
        body->SetVelocity({});
        body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    }
    bodyCollider = go->GetComponent<engine::Collider2D>();

    go->SetLocalScale({1, 1, 1});

    currentHP = maxHP;
    inputDirction = {};
    desiredJump = false;
    desiredRepelled = false;
    desiredVelocity = {};
    isDead = false;
    isFollowing = false;
    isRandomMoveing = false;
    harmCDTime = 0.0f;
    airTime_ = kLongAgo;
    jumpAskedAgo_ = kLongAgo;
    knockBackLeft_ = 0.0f;

    float halfHeight = bodyCollider ? bodyCollider->bounds().size.y * 0.5f : 0.0f;
    roleCenterUpOffset = {0, halfHeight, 0};
    roleCenterPoint = go->position() + roleCenterUpOffset;

    // Read once, from the template's full bar: a creature back from the pool has an empty one.
    if (hpSprite && hpSpriteStartWidth <= 0) {
        hpSpriteStartWidth = hpSprite->gameObject()->localScale().x;
    }
    if (hpSpriteRoot) {
        hpSpriteRoot->SetActive(false);
    }

    dropTotalWeights = 0;
    for (const OrganismDropData& d : dropItems) {
        dropTotalWeights += d.weights;
    }

    DisposeComp();
    comp = std::make_unique<engine::CompositeDisposable>();
    comp->Add(engine::EveryUpdate([this] {
        // A frame in which no game time passes (the game paused or covered) decides nothing:
        // a hostile beside the player would strike at it with the clock stopped.
        if (HooksRun() && engine::Time::deltaTime() > 0.0f) {
            OnUpdate();
        }
    }));
    comp->Add(engine::EveryFixedUpdate([this] {
        if (HooksRun()) {
            OnFixedUpdate();
        }
    }));
}

bool OrganismBase::HooksRun() const {
    // gameService is a plain pointer, so the launcher's existence is checked before it is used.
    bool processing = gameService && GameLanuncher::Ins() && gameService->IsProcessing();
    return processing || !isDead;
}

void OrganismBase::OnUpdate() {
    if (attackCDTime > 0) {
        attackCDTime -= engine::Time::deltaTime();
    }
    if (harmCDTime > 0) {
        harmCDTime -= engine::Time::deltaTime();
    }
}

void OrganismBase::HarmTouch(float value, Vector3 from, float repelPower, float interval) {
    // A hit that would glance off does not start the wait: the next touch after it hurts.
    if (harmCDTime > 0 || isDead || Invulnerable()) {
        return;
    }
    harmCDTime = interval;
    OnDamage(value, from, repelPower);
}

void OrganismBase::Attack(float) {}

// Stores only the knock-back; health is TakeDamage's part. The push points away from worldPos with
// length repelPower: standing at (3, 4), hit from the origin with power 10, it is (6, 8). A hit
// from the very same spot gives no push, which avoids dividing by zero.
void OrganismBase::OnDamage(float, Vector3 worldPos, float repelPower) {
    if (repelPower <= 0) {
        return;
    }
    Vector3 away = gameObject()->position() - worldPos;
    float length = Length(away);
    desiredRepelled = true;
    desiredRepelledDirction = length > 1e-6f ? away * (repelPower / length) : Vector3{};
}

// The value is signed: negative hurts, positive heals. The result is true whenever health ends at
// zero, even if it was zero before.
bool OrganismBase::AddOnSubHP_OutIsDead(float value) {
    currentHP = engine::Clamp(currentHP + value, 0.0f, maxHP);
    UpdateHPSprite();
    return currentHP <= 0;
}

void OrganismBase::UpdateHPSprite() {
    if (!hpSprite) {
        return;
    }
    showHPDisposable.Dispose();
    // A hurt creature wears its bar for as long as it is hurt, so a fight shows who is
    // winning; a healed one shows it for a while, a dead one not at all.
    bool hurt = currentHP > 0 && currentHP < maxHP;
    if (!hurt && currentHP > 0) {
        showHPDisposable = engine::Timer(kHPShowSeconds, [this] {
            if (hpSpriteRoot) {
                hpSpriteRoot->SetActive(false);
            }
            showHPDisposable.Dispose();
        });
    }
    if (hpSpriteRoot) {
        hpSpriteRoot->SetActive(currentHP > 0);
    }
    float f = maxHP > 0 ? engine::Clamp(currentHP / maxHP, 0.0f, 1.0f) : 0.0f;
    engine::GameObject* fill = hpSprite->gameObject();
    Vector3 scale = fill->localScale();
    fill->SetLocalScale({f * hpSpriteStartWidth, scale.y, scale.z});
    Vector3 at = fill->localPosition();
    fill->SetLocalPosition({f * hpSpriteStartWidth * 0.5f - hpSpriteStartWidth * 0.5f, at.y, at.z});
}

// The guard lets only the first call count, so later ones neither restart the timer nor cause a
// second drop.
void OrganismBase::Dead(float delayRecycleTime) {
    if (isDead) {
        return;
    }
    isDead = true;
    inputDirction = {};
    desiredVelocity = {};
    PlayAnimation("die");
    if (comp) {
        // Held in comp, the timer is cancelled if the creature is recycled or destroyed first.
        // Drop precedes OnRecycle because it still needs the creature's position.
        comp->Add(engine::Timer(delayRecycleTime, [this] {
            Drop();
            OnRecycle();
        }));
    }
}

void OrganismBase::Drop() {
    if (dropItems.empty()) {
        // A creature without a list of its own drops by its kind's table, whose options may
        // hold several items: the woolly's meat and wool (the wool makes a bed).
        if (itemService && GameLanuncher::Ins()) {
            itemService->DropOrganismItems(poolType, gameObject()->position());
        }
        return;
    }
    std::vector<int> weights;
    weights.reserve(dropItems.size());
    for (const OrganismDropData& d : dropItems) {
        weights.push_back(d.weights);
    }
    // One more slot than the weights: the draw that lands on the total drops nothing.
    int picked = WeightedPick(weights, engine::Random::Range(0, dropTotalWeights + 1));
    if (picked < 0) {
        return;
    }
    const OrganismDropData& row = dropItems[static_cast<size_t>(picked)];
    if (row.id < 0 || !itemService || !GameLanuncher::Ins()) {
        return;
    }
    const ItemConfig* config = itemService->GetItemConfig(row.id);
    if (!config) {
        return;
    }
    for (int n = 0; n < row.count; ++n) {
        itemService->SpawnDropItem(*config, gameObject()->position());
    }
}

void OrganismBase::OnRecycle() {
    if (body) {
        body->SetVelocity({});
        // Kinematic keeps gravity from pulling the creature while it waits in the pool.
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    }
    if (poolManager) {
        poolManager->Recycle(gameObject());
    } else {
        engine::Destroy(gameObject());
    }
    DisposeComp();
    CheckLevelComplete();
    showHPDisposable.Dispose();
}

// Destruction bypasses Dead, so nothing is dropped, and a death timer still pending goes with
// comp.
void OrganismBase::OnDestroy() {
    isDead = true;
    DisposeComp();
    CheckLevelComplete();
    showHPDisposable.Dispose();
}

void OrganismBase::CheckLevelComplete() {
    checkLevel = -1;
    // Services go with the launcher; a creature outliving it has nobody to tell.
    if (!GameLanuncher::Ins() || !gameService || !userDataService) {
        return;
    }
    if (!gameService->IsProcessing() || gameService->isSandBox) {
        return;
    }
    checkLevel = userDataService->GetLevel();
    // Replaces a check this creature already has pending, so at most one of its own is due.
    delayCheckLevelCompleteDisposable.Dispose();
    // The map manager is a scene object and the level check may outlive this creature (it was
    // destroyed), so the timer holds only what it needs.
    engine::Ref<MapManager> map = mapManager;
    GameService* game = gameService;
    UserDataService* user = userDataService;
    // The level is copied now and compared when the timer fires, so a check left over from a
    // finished level does nothing in the next one.
    int level = checkLevel;
    delayCheckLevelCompleteDisposable = engine::Timer(kLevelCheckDelay, [map, game, user, level] {
        if (!GameLanuncher::Ins()) {
            return;
        }
        if (game->IsProcessing() && user->GetLevel() == level && map) {
            map->CheckGameFinished();
        }
    });
}

// Each call does one of three things: rests while idleDurction lasts, walks towards the target, or
// picks a new target. The picking call leaves the input at zero, so walking starts on the next
// one.
void OrganismBase::RandomMove(Vector2& inputDirction) {
    inputDirction = {};
    if (idleDurction > 0) {
        idleDurction -= engine::Time::deltaTime();
        return;
    }
    Vector3 position = gameObject()->position();
    if (isRandomMoveing) {
        randomMoveDurction += engine::Time::deltaTime();
        // A creature that cannot reach its target, say behind a wall, gives up after this long and
        // picks another without resting.
        if (randomMoveDurction > kGiveUpWanderSeconds) {
            isRandomMoveing = false;
        }
        float dx = randomMoveTarget.x - position.x;
        float dz = randomMoveTarget.z - position.z;
        // Height is left out of the distance, so a target counts as reached even from a higher or
        // lower floor.
        if (std::sqrt(dx * dx + dz * dz) < 0.1f) {
            idleDurction = engine::Random::Range(1.0f, randomIdleMaxDurction);
            isRandomMoveing = false;
        }
        if (randomMoveTarget.x > position.x) {
            inputDirction.x = 1;
        } else if (randomMoveTarget.x < position.x) {
            inputDirction.x = -1;
        }
        return;
    }
    randomMoveDurction = 0;
    randomMoveTarget = position;
    int offset = engine::Random::Range(-randomWalkRange, randomWalkRange);
    // Targets lie on whole x values: from 2.3 with an offset of 3, the target is 5.
    randomMoveTarget.x = std::round(position.x + static_cast<float>(offset));
    isRandomMoveing = true;
}

// Noticing and losing the player use different radii, so the creature does not flicker between
// modes at one border. With the defaults 5 and 10, a player at distance 7 is still chased but
// would not be noticed by a wanderer.
void OrganismBase::EnemyActionUpdate(Vector3 target, Vector2& inputDirction) {
    inputDirction = {};
    if (isDead) {
        return;
    }
    Vector3 d = target - (gameObject()->position() + roleCenterUpOffset);
    float distance = Length(d);
    if (isFollowing) {
        isRandomMoveing = false;
        if (d.x > 0) {
            inputDirction.x = 1;
        } else if (d.x < 0) {
            inputDirction.x = -1;
        }
        if (distance < attackRadius) {
            inputDirction.x = 0;
        }
        // The direction above came from the old mode, while the speed below already uses the new
        // one; the direction follows on the next call.
        isFollowing = distance < maxFollowRadius;
    } else {
        RandomMove(inputDirction);
        isFollowing = distance < vigilanceRadius;
    }
    desiredVelocity = {inputDirction.x * (isFollowing ? maxRunSpeed : maxWalkSpped), 0, 0};
    // Called on every frame in range, in either mode, so overrides limit themselves. It must
    // follow the velocity wish, because Enemy_Burst::Ignite clears that wish to stand still.
    if (distance < attackRadius) {
        Attack(attackPower);
    }
    DestroyIfFellOutOfLevel();
}

void OrganismBase::DestroyIfFellOutOfLevel() {
    if (gameService && gameService->IsProcessing() && !gameService->isSandBox &&
        gameObject()->position().y < kFellOutOfLevelY) {
        engine::Destroy(gameObject());
    }
}

void OrganismBase::RigidbodyMove(bool isAI) {
    if (!body) {
        return;
    }
    float dt = engine::Time::fixedDeltaTime();
    velocity = body->velocity();
    // While a knock-back carries the creature, its own wish waits.
    if (knockBackLeft_ > 0) {
        knockBackLeft_ -= dt;
    } else {
        velocity.x = MoveTowards(velocity.x, desiredVelocity.x, maxAcceleration * dt);
    }

    if (desiredClimb && desiredVelocity.y > 0) {
        velocity.y = MoveTowards(velocity.y, desiredVelocity.y, maxRunSpeed);
    }

    if (isAI) {
        roleCenterPoint = gameObject()->position() + roleCenterUpOffset;
        Vector2 facing = GetDirction().xy();
        if (facing.x != 0 || facing.y != 0) {
            auto hits = engine::Physics2D::RaycastAll(roleCenterPoint.xy(), facing, 1.0f,
                                                      static_cast<uint32_t>(blockLayer));
            for (const engine::RaycastHit2D& hit : hits) {
                engine::Collider2D* other = hit.collider;
                if (other && other->gameObject() != gameObject() && !other->isTrigger()) {
                    if (desiredVelocity.x != 0) {
                        desiredJump = true;
                    }
                    break;
                }
            }
        }
    }

    JumpStep(dt);

    if (desiredRepelled) {
        desiredRepelled = false;
        velocity.x += desiredRepelledDirction.x;
        // A hit from nearly straight above pushes a little for a moment, not slowly for ages.
        float speed = std::fabs(desiredRepelledDirction.x);
        knockBackLeft_ = speed > 0 ? std::min(knockBackDistance / speed, kMaxKnockBackCarry) : 0.0f;
    }

    FaceTowards(inputDirction.x);

    body->SetVelocity(velocity);
    onGround = false;
}

void OrganismBase::JumpStep(float dt) {
    // Standing: on the floor and not already rising from a jump.
    bool standing = onGround && velocity.y <= kJumpRiseLimit;
    airTime_ = standing ? 0.0f : airTime_ + dt;
    jumpAskedAgo_ = desiredJump ? 0.0f : jumpAskedAgo_ + dt;
    desiredJump = false;
    if (jumpAskedAgo_ > jumpBufferTime + kTimeSlack) {
        return;
    }
    bool coyote = !standing && airTime_ <= coyoteTime + kTimeSlack;
    if (!(standing || coyote) || velocity.y > kJumpRiseLimit) {
        return;
    }
    // Late off an edge the fall has begun: the jump starts from level, as it would have.
    if (coyote) {
        velocity.y = std::max(velocity.y, 0.0f);
    }
    float gy = engine::Physics2D::gravity().y;
    velocity.y += std::sqrt(-2.0f * gy * jumpHeight);
    jumpAskedAgo_ = kLongAgo;
    airTime_ = kLongAgo;
}

void OrganismBase::FaceTowards(float x) {
    if (x == 0 || !root) {
        return;
    }
    Vector3 scale = root->localScale();
    float sign = x > 0 ? 1.0f : -1.0f;
    root->SetLocalScale({sign * std::fabs(scale.x), scale.y, 0});
}

// The facing as a unit vector along the object's own x axis: unrotated with a negative root scale
// it is (-1, 0). No root or zero scale gives a zero vector, which makes RigidbodyMove skip its
// ray.
Vector3 OrganismBase::GetDirction() const {
    float scaleX = root ? root->localScale().x : 0.0f;
    if (scaleX == 0) {
        return {};
    }
    float radians = gameObject()->rotation() * 3.14159265f / 180.0f;
    Vector3 right{std::cos(radians), std::sin(radians), 0};
    return scaleX > 0 ? right : right * -1.0f;
}

void OrganismBase::ReSetRootDirction() {
    if (!root) {
        return;
    }
    Vector3 scale = root->localScale();
    root->SetLocalScale({std::fabs(scale.x), scale.y, 0});
}

void OrganismBase::OnCollisionEnter2D(const engine::Collision2D& collision) {
    // Evaluated before the callback, so a listener already sees the new ground state.
    EvaluateGround(collision);
    if (onCollisionEnter) {
        onCollisionEnter(collision);
    }
}

void OrganismBase::OnCollisionStay2D(const engine::Collision2D& collision) {
    EvaluateGround(collision);
    if (onCollisionStay) {
        onCollisionStay(collision);
    }
}

void OrganismBase::EvaluateGround(const engine::Collision2D& collision) {
    for (const engine::ContactPoint2D& contact : collision.contacts) {
        // One contact with a floor is enough; walls touched at the same time do not undo it.
        if (contact.normal.y >= kGroundNormalY) {
            onGround = true;
        }
    }
}

void OrganismBase::PlayAnimation(const std::string& state) {
    if (roleAnimator) {
        roleAnimator->Play(state);
    }
}

void OrganismBase::TakeDamage(float value, Vector3 worldPos, float repelPower) {
    // Named explicitly because the overrides of OnDamage call this method, and a virtual call
    // would recurse without end.
    OrganismBase::OnDamage(value, worldPos, repelPower);
    HitFlash::On(gameObject());
    if (AddOnSubHP_OutIsDead(-value)) {
        GameSound::PlayAt("death", gameObject()->position());
        Dead(kDeathRecycleDelay);
    } else {
        GameSound::PlayAt("hit", gameObject()->position());
        PlayAnimation("hit");
    }
}

void OrganismBase::SetMoveState() {
    if (roleAnimator) {
        roleAnimator->SetInteger("State", inputDirction.x != 0 ? 1 : 0);
    }
}

// A repeated call finds comp empty and does nothing, so recycling, destruction and the destructor
// can all make it.
void OrganismBase::DisposeComp() {
    if (comp) {
        comp->Dispose();
        comp.reset();
    }
}
