/*
 * Turns taps, bus commands and collisions into what the player does: moving, striking, breaking
 * and placing blocks, eating, sleeping and picking things up. Bus handlers and touches leave
 * wishes such as inputDirction and desiredClimb; OnUpdate makes a wanted velocity of them, and
 * OnFixedUpdate spends it through the base's movement step. A tap is located, checked for reach
 * and then either breaks a block or places the selected item. Health lost by any road goes through
 * LoseHealth, which calls Dead at zero. UpdateSkin may run before Init, while Init must run before
 * play, since it fetches the services and subscribes to the game's state.
 */
#include "game/creatures/Player.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/Layers.hpp"
#include "engine/ui/EventSystem.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GameSound.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/HitFlash.hpp"
#include "game/creatures/HurtBlink.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"
#include "game/world/WorldEffects.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// Values of ItemConfig::ItemType that get special treatment here; BreakBlock uses 0 for a block
// without a config, which matches none of them.
constexpr int kWeaponType = 1;
constexpr int kFoodType = 2;
constexpr int kKeyBlockType = 3;
// The guide: breaking the key block is step 2, picking up a weapon steps 3 and 4. Step 1
// waits for a grab of the on-screen joystick, which a player walking with the keys never makes;
// breaking the key block at step 1 moves the guide on all the same, or such a player could
// never finish it.
constexpr int kGuideFirstStep = 1;
constexpr int kGuideBreakStep = 2;
constexpr int kGuidePickStep = 3;
constexpr int kGuideLastPickStep = 4;
constexpr int kGuideDoneStep = 5;
// Taps are measured from the chest, one unit above the feet, to the cell tapped.
constexpr float kTapReachUp = 1.0f;
// Cells are centred on whole units, so the cell at 2 spans 1.5 to 2.5.
constexpr float kHalfCell = 0.5f;
constexpr float kSleepUp = 0.5f;
constexpr float kCameraUp = 0.5f;

// The mask holds bit n for layer n. `collider` must not be null; TouchStart, TouchStay and
// TouchEnd check it first.
bool OnLayer(const engine::Collider2D* collider, int mask) {
    return engine::Layers::MaskContains(static_cast<uint32_t>(mask),
                                        collider->gameObject()->layer());
}

GlobalEvent& Bus() {
    return *GlobalEvent::Ins();
}

}  // namespace

void Player::Fields(engine::FieldVisitor& v) {
    OrganismBase::Fields(v);
    v.Field("directAttackPower", directAttackPower);
    v.Field("clickRaduis", clickRaduis);
    v.LayerMaskField("pickItemLayer", pickItemLayer);
    v.LayerMaskField("workbenchLayer", workbenchLayer);
    v.LayerMaskField("bedLayer", bedLayer);
    v.LayerMaskField("TNTlayer", TNTlayer);
    v.LayerMaskField("climbLayer", climbLayer);
    v.Field("invulnerableTime", invulnerableTime);
}

// Hangs the skin under "Root", so that mirroring Root turns it, and takes the animator and the
// sword sprite from it. Null keeps what is worn now.
void Player::UpdateSkin(engine::GameObject* skinObject) {
    if (!skinObject) {
        return;
    }
    // The first dressing comes before Init has found "Root".
    if (!root) {
        root = gameObject()->Find("Root");
    }
    skinObject->SetParent(root ? root.Get() : gameObject());
    skinObject->SetLocalPosition({});
    skinObject->SetLocalScale({kSkinScale, kSkinScale, kSkinScale});
    roleAnimator = skinObject->GetComponentInChildren<engine::Animator>(true);
    // Cleared first, so a skin without a "sword" child does not keep the sprite of the skin before
    // it; ChangeSelectItemToCheckWeapon then does nothing.
    playerWeaponSprite = nullptr;
    if (engine::Animator* animator = roleAnimator.Get()) {
        animator->speed = 1.0f;
        if (engine::GameObject* sword = animator->gameObject()->FindInChildren("sword")) {
            playerWeaponSprite = sword->GetComponent<engine::SpriteRenderer>();
        }
    }
}

// The order matters: the base fills the services, the body, the collider and a fresh `comp`, all
// used below, and ReSetState needs userData to find the health to start with.
void Player::Init() {
    // The base takes the animator of Root's first child; the skin's is the one to drive.
    engine::Ref<engine::Animator> skinAnimator = roleAnimator;
    OrganismBase::Init();
    if (skinAnimator) {
        roleAnimator = skinAnimator;
    }
    if (body) {
        // The base has just made the body Dynamic. Kinematic keeps the player from falling until
        // OnGameStateChange hears of a state other than NotStarted.
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    }

    GameLanuncher* launcher = GameLanuncher::Ins();
    if (launcher) {
        mapService = launcher->GetService<MapService>();
        playerManager = launcher->GetManager<PlayerManager>();
        mainCamera = launcher->mainCamera;
    }
    // Points into the service's own data and is null without the service, so each reader tests it.
    userData = userDataService ? &userDataService->userData : nullptr;
    engine::GameObject* swing = gameObject()->Find("Swing");
    swingReach = swing ? swing->GetComponent<SwingReach>() : nullptr;

    RegisterBusHandlers();
    if (launcher && launcher->cameraController2D) {
        launcher->cameraController2D->AddCameraTarget(gameObject(), 1.0f, 1.0f, 0.0f,
                                                      {0.0f, kCameraUp});
    }

    ReSetState();

    if (bodyCollider) {
        Vector2 size = bodyCollider->bounds().size;
        // The strike is centred ahead of the body by its width times attackRadius: a body 0.8 wide
        // with a radius of 1.5 strikes around a point 1.2 ahead. The size is measured here once,
        // so a later change of the collider or the radius needs another Init.
        attackPointOffsetX = size.x * attackRadius;
        attackBox = {attackRadius, size.y};
    }

    if (gameService && comp) {
        // Kept in `comp`, so the subscription ends together with the update hooks and its bare
        // `this` is not called after the player is recycled or destroyed.
        comp->Add(gameService->SubOnGameStateChange().Subscribe(
            [this](const eGameState& state) { OnGameStateChange(state); }));
    }
}

void Player::RegisterBusHandlers() {
    // The bus outlives scene objects, so each handler checks that the player still exists.
    engine::Ref<Player> self = this;
    // Wraps a method without arguments as a bus callback. The Ref is captured by value, so the
    // callback does nothing once the player is gone. PlayerMove carries a direction and so has its
    // own lambda below.
    auto command = [self](void (Player::*handler)()) -> CallBack<> {
        return [self, handler] {
            if (Player* player = self.Get()) {
                (player->*handler)();
            }
        };
    };
    GlobalEvent& bus = Bus();
    bus.AddEvent(eGlobalEvent::PlayerJump, command(&Player::UIDesiredJump));
    bus.AddEvent(eGlobalEvent::PlayerAttack, command(&Player::PlayerAttack));
    bus.AddEvent(eGlobalEvent::PlayerStop, command(&Player::MoveStop));
    bus.AddEvent(eGlobalEvent::PlayerSleep, command(&Player::PlayerSleep));
    bus.AddEvent(eGlobalEvent::PlayerEdibleItem, command(&Player::EdibleItem));
    bus.AddEvent(eGlobalEvent::PlayerIgniteTNT, command(&Player::PlayerIgniteTNT));
    bus.AddEvent(eGlobalEvent::CheckPlayerWeapon, command(&Player::ChangeSelectItemToCheckWeapon));
    bus.AddEvent<Vector2>(
        eGlobalEvent::PlayerMove,
        [self](Vector2 direction) {
            if (Player* player = self.Get()) {
                player->SetInputDirction(direction);
            }
        },
        false);
}

// Only NotStarted holds the body still as Kinematic. Every state except Processing also drops the
// speed and the pending wishes, so no old jump or knock-back goes off when play resumes.
void Player::OnGameStateChange(eGameState state) {
    if (body) {
        body->SetBodyType(state == eGameState::NotStarted ? engine::RigidbodyType2D::Kinematic
                                                          : engine::RigidbodyType2D::Dynamic);
    }
    if (state == eGameState::Processing) {
        ChangeSelectItemToCheckWeapon();
        return;
    }
    ClearMotionWishes();
}

// inputDirction is left alone on purpose of the callers' needs: OnUpdate builds desiredVelocity
// from it again, so a direction still held takes effect at the next update. ReSetState clears it
// separately.
void Player::ClearMotionWishes() {
    if (body) {
        body->SetVelocity({});
    }
    desiredVelocity = {};
    desiredClimb = false;
    desiredJump = false;
    desiredRepelled = false;
}

// Makes the player ready for a new start or a rebirth. Called by Init after the base has set full
// health, which is overwritten here.
void Player::ReSetState() {
    bool sandBox = gameService && gameService->isSandBox;
    // In a level game health carries over through levelHP; the sandbox, or a player without user
    // data, starts full. The clamp below covers a stored value out of range: 5 with a maxHP of 3
    // becomes 3.
    float hp = sandBox || !userData ? maxHP : userData->levelHP;
    currentHP = engine::Clamp(hp, 0.0f, maxHP);
    inputDirction = {};
    velocity = {};
    ClearMotionWishes();
    isDead = false;
    invulnerableLeft = 0.0f;
    // Ends a blink still running, in step with the invulnerability cleared above.
    HurtBlink::On(gameObject(), 0.0f);
    PlayAnimation("idle");
    if (roleAnimator) {
        // With "State" at 0 the next SetInputDirction sees a change and starts the walk animation.
        roleAnimator->SetInteger("State", 0);
    }
    RaiseHPShow();
    ReSetRootDirction();
}

void Player::ReSetPoition(Vector3 position) {
    gameObject()->SetPosition(position);
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        launcher->CaemraToTarget(position.xy());
    }
}

// Sends the health bar a fraction from 0 to 1: health 1.5 of 3 gives 0.5, and a maxHP of 0 gives
// an empty bar instead of a division by zero. AddOnSubHP_OutIsDead does not raise this event, so
// code that changes the player's health calls this afterwards.
void Player::RaiseHPShow() {
    float fraction = maxHP > 0 ? currentHP / maxHP : 0.0f;
    Bus().ExecutionEvent<float>(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, fraction);
}

void Player::OnUpdate() {
    OrganismBase::OnUpdate();
    // Counted down before the test for death, like the base's cooldowns, so it runs on for a dead
    // player as long as this hook is called.
    if (invulnerableLeft > 0) {
        invulnerableLeft -= engine::Time::deltaTime();
    }
    if (isDead) {
        return;
    }
    // Rebuilt from the input each time, with y at 0 unless climbing: input {0.5, 1} with a run
    // speed of 4 gives {2, 0} on the ground and {2, 4} on something climbable. The movement step
    // acts only on a positive y, so input pointing down leaves the vertical speed to physics.
    desiredVelocity = {inputDirction.x * maxRunSpeed, 0, 0};
    if (desiredClimb) {
        desiredVelocity.y = maxRunSpeed * inputDirction.y;
    }

    Vector2 tapped;
    if (TapWorldPoint(tapped)) {
        TapWorld(tapped);
    }

    if (mapManager && gameService && gameObject()->position().y < mapManager->deadZoneY) {
        gameService->GameFinished(false);
    }
}

void Player::OnFixedUpdate() {
    if (isDead) {
        return;
    }
    // Read before RigidbodyMove, which clears onGround at its end; afterwards it would always be
    // false.
    bool grounded = onGround;
    // The speed before the step, to tell a take-off by its sudden rise. With gravity -10 and a
    // jumpHeight of 5 a jump adds sqrt(2 * 10 * 5) = 10, far above kJumpKick.
    float riseBefore = body ? body->velocity().y : 0.0f;
    RigidbodyMove(false);
    // Climbing is excluded because it too can raise the speed by more than kJumpKick in one step,
    // up to maxRunSpeed, and would sound like a jump.
    motionSounds.Step(gameObject()->position(), velocity, grounded,
                      !desiredClimb && velocity.y - riseBefore > MotionSounds::kJumpKick);
}

// Gives the world point of a press that began this frame, outside the UI. `world` is written only
// when the result is true. While any finger is down the mouse is not looked at.
bool Player::TapWorldPoint(Vector2& world) const {
    const engine::Camera* camera = mainCamera.Get();
    if (!camera) {
        return false;
    }
    const engine::EventSystem* events = engine::EventSystem::current();
    Vector2 screen;
    int touches = engine::Input::touchCount();
    if (touches > 0) {
        // The first finger belongs to the joystick; the newest one taps the world.
        engine::Touch touch = engine::Input::GetTouch(touches - 1);
        // Only the frame in which the finger lands counts, so holding or dragging it does not
        // break or place again and again.
        if (touch.phase != engine::TouchPhase::Began ||
            (events && events->IsPointerOverGameObject(touch.fingerId))) {
            return false;
        }
        screen = touch.position;
    } else {
        if (!engine::Input::GetMouseButtonDown(0) ||
            (events && events->IsPointerOverGameObject())) {
            return false;
        }
        screen = engine::Input::mousePosition();
    }
    world = camera->ScreenToWorldPoint(screen);
    return true;
}

Vector2 Player::TapReachCentre() const {
    return gameObject()->position().xy() + Vector2{0.0f, kTapReachUp};
}

bool Player::InTapReach(Vector2 tapped) const {
    // The reach runs from the chest to the nearest point of the tapped cell, so a block within
    // reach breaks wherever the finger lands on it, its far side as well as its near one.
    const Vector2 chest = TapReachCentre();
    // Rounded just as PlaceSelectedItem rounds, so reach is measured to the very cell that would
    // receive the block.
    const Vector2 cell{std::nearbyint(tapped.x), std::nearbyint(tapped.y)};
    // With the chest at (0, 1), a tap at (2.4, 1.2) falls in cell (2, 1), whose nearest point is
    // (1.5, 1): the distance is 1.5, and a tap at (1.6, 1.2) gives the same. A chest inside the
    // cell is its own nearest point, at distance 0.
    const Vector2 nearest{std::clamp(chest.x, cell.x - kHalfCell, cell.x + kHalfCell),
                          std::clamp(chest.y, cell.y - kHalfCell, cell.y + kHalfCell)};
    return (nearest - chest).Length() < clickRaduis;
}

// The gate for taps: WorldTap itself checks neither death nor reach.
void Player::TapWorld(Vector2 point) {
    if (!isDead && InTapReach(point)) {
        WorldTap(point);
    }
}

// A point free of blockLayer colliders is a place to build, an occupied one a block to break. A
// collider on that layer without a BaseBlock swallows the tap.
void Player::WorldTap(Vector2 point) {
    engine::Collider2D* hit =
        engine::Physics2D::OverlapPoint(point, static_cast<uint32_t>(blockLayer));
    if (!hit) {
        PlaceSelectedItem(point);
        return;
    }
    if (BaseBlock* block = hit->gameObject()->GetComponent<BaseBlock>()) {
        BreakBlock(*block);
    }
}

// A non-null result proves that both userDataService and itemService exist, which is why callers
// use them afterwards without a test. It is null for an empty slot or an item without a config.
const ItemConfig* Player::SelectedItemConfig(ItemData& selected) const {
    if (!userDataService || !itemService) {
        return nullptr;
    }
    selected = userDataService->GetCurrentSelectItemData();
    return selected.HasData() ? itemService->GetItemConfig(selected) : nullptr;
}

void Player::PlaceSelectedItem(Vector2 point) {
    ItemData selected;
    const ItemConfig* config = SelectedItemConfig(selected);
    if (!config || config->CanPlace != 1) {
        return;
    }
    // Cells sit on whole units; a tap on a seam goes to the even neighbour.
    Vector3 cell{std::nearbyint(point.x), std::nearbyint(point.y), 0.0f};
    float playerX = gameObject()->position().x;
    bool place = true;
    if (selected.id == kBedItemID) {
        // The bed's foot takes the next cell on the side away from the player.
        Vector2 away{cell.x > playerX ? 1.0f : -1.0f, 0.0f};
        // Looks one unit from the cell's centre. With the player at x 0 and the bed at 2 the ray
        // runs towards 3; a block there means no bed is placed and no item is spent.
        place =
            !engine::Physics2D::Raycast(cell.xy(), away, 1.0f, static_cast<uint32_t>(blockLayer));
    }
    if (place) {
        if (engine::GameObject* go = itemService->GetBlock(selected.id)) {
            go->SetPosition(cell);
            if (selected.id == kBedItemID) {
                Vector3 scale = go->localScale();
                // The sign has to agree with `away` above, because BedState reads the bed's facing
                // from this scale to find its middle.
                go->SetLocalScale({playerX < cell.x ? 1.0f : -1.0f, scale.y, scale.z});
            }
            if (BaseBlock* block = go->GetComponent<BaseBlock>()) {
                block->Init(*config);
            }
            GameSound::PlayAt("place", cell);
            // Paid for only here, after GetBlock has delivered a block.
            userDataService->SubItem(selected, 1);
        }
    }
    // Reached even when the bed had no room or no block was delivered, so in the sandbox it counts
    // attempts with a placeable item.
    if (gameService && gameService->isSandBox) {
        SendGAEvent("page007");
    }
}

void Player::BreakBlock(BaseBlock& block) {
    // Looked up before BlockOnDestroy; the block is not touched after that call, so it may go away
    // in it.
    const ItemConfig* config = itemService ? itemService->GetItemConfig(block.itemID) : nullptr;
    int itemType = config ? config->ItemType : 0;
    // Bottom rock and burning TNT refuse; the tap still counts for analytics and the guide.
    block.BlockOnDestroy(true);
    if (gameService && gameService->isSandBox) {
        SendGAEvent("page006");
    } else if (userDataService) {
        SendGAEvent("level_click_" + SDKManager::GetGAIntString(userDataService->GetLevel()));
    }
    if (itemType == kKeyBlockType && userData && userData->guideStep >= kGuideFirstStep &&
        userData->guideStep <= kGuideBreakStep) {
        userDataService->SetGuideStep(kGuidePickStep);
        Bus().ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger);
    }
}

// The vertical part counts only while climbing: {0.6, 0.8} on the ground becomes {0.6, 0}.
void Player::SetInputDirction(Vector2 direction) {
    inputDirction = {direction.x, desiredClimb ? direction.y : 0.0f};
    bool moving = inputDirction.x != 0 || inputDirction.y != 0;
    // "State" remembers that the walk is already playing; without the test each move event would
    // start the animation over.
    if (moving && roleAnimator && roleAnimator->GetInteger("State") != 1) {
        roleAnimator->SetInteger("State", 1);
        PlayAnimation("move");
    }
    // Walking off gets the player out of bed; the walk animation already plays.
    sleeping = false;
}

void Player::MoveStop() {
    inputDirction = {};
    if (roleAnimator) {
        roleAnimator->SetInteger("State", 0);
    }
    PlayAnimation("idle");
}

// The argument is ignored: the damage is directAttackPower, or the EffectValue of a usable weapon
// in the selected slot.
void Player::Attack(float) {
    if (attackCDTime > 0) {
        return;
    }
    // Set before looking for a target, so a miss costs the full wait as well. The base's OnUpdate
    // counts it down.
    attackCDTime = attackCD;
    // The stick says where the player means to strike: turn that way first.
    FaceTowards(inputDirction.x);
    float damage = directAttackPower;
    ItemData selected;
    const ItemConfig* config = SelectedItemConfig(selected);
    if (config && config->ItemType == kWeaponType && config->CanUse == 1) {
        PlayAnimation("attack02");
        damage = config->EffectValue;
    } else {
        PlayAnimation("attack01");
    }
    Vector3 position = gameObject()->position();
    // Uses the facing just set by FaceTowards, so the turn has to come first. At (3, 0), with a
    // half height of 0.9 and an offset of 0.8, a player facing left strikes around (2.2, 0.9).
    Vector3 centre = position + roleCenterUpOffset + GetDirction() * attackPointOffsetX;
    if (SwingReach* swing = swingReach.Get()) {
        swing->Show(centre.xy(), attackBox, GetDirction().x);
    }
    auto hits = engine::Physics2D::OverlapBoxAll(centre.xy(), attackBox, 0.0f,
                                                 static_cast<uint32_t>(attackLayer));
    // One creature per swing, however many stand in reach.
    for (engine::Collider2D* hit : hits) {
        // Colliders without a creature are passed over and do not use up the swing.
        if (OrganismBase* creature = hit->gameObject()->GetComponent<OrganismBase>()) {
            creature->OnDamage(damage, position, kAttackRepelPower);
            return;
        }
    }
}

// While invulnerable, a hurting hit is dropped whole, its knock-back included. A hit with no
// damage still pushes, and neither starts nor needs the invulnerable time.
void Player::OnDamage(float value, Vector3 worldPos, float repelPower) {
    bool hurts = !isDead && value > 0;
    if (hurts && Invulnerable()) {
        return;
    }
    // The knock-back is requested before health is lost: Dead clears desiredRepelled, and in the
    // other order a deadly hit would leave the request standing.
    OrganismBase::OnDamage(value, worldPos, repelPower);
    LoseHealth(value);
    // isDead is tested again because LoseHealth may just have killed the player, who then should
    // not blink.
    if (hurts && !isDead) {
        invulnerableLeft = invulnerableTime;
        HurtBlink::On(gameObject(), invulnerableTime);
    }
}

// Damage without a blow: no knock-back, no protection from the invulnerable time and none granted
// after it.
void Player::SurviveDamage(float value) {
    LoseHealth(value);
}

void Player::LoseHealth(float value) {
    if (!isDead && value > 0) {
        GameSound::Play("hurt");
        HitFlash::On(gameObject());
    }
    if (AddOnSubHP_OutIsDead(-value)) {
        Dead(0);
    }
    // Raised after Dead as well, so the bar shows empty on a deadly loss.
    RaiseHPShow();
}

// Replaces the base's death: it schedules no drop and no recycling, so the object stays and
// ReSetState can bring it back. The delay is ignored.
void Player::Dead(float) {
    if (isDead) {
        return;
    }
    // Everyone hears of the lost game before the player lies down.
    if (gameService) {
        gameService->GameFinished(false);
    }
    isDead = true;
    // Must follow GameFinished: if that changes the game state, OnGameStateChange may make the
    // body Dynamic again.
    if (body) {
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
        body->SetVelocity({});
    }
    desiredVelocity = {};
    desiredJump = false;
    desiredRepelled = false;
    PlayAnimation("die");
    if (gameService && gameService->isSandBox) {
        if (mapService) {
            // The saved world goes with the death, but the bed the player slept in still
            // stands in the world a rebirth resumes: its point stays for that rebirth.
            const engine::Vector3 bed = mapService->GetMapData().playerRebirthPoint;
            mapService->DeleteMapData();
            mapService->SavePlayerResetPoint(bed);
        }
    } else if (userData) {
        // ReSetState takes the starting health from levelHP, so the next try at the level begins
        // with a full bar.
        userData->levelHP = maxHP;
    }
}

void Player::EdibleItem() {
    ItemData selected;
    const ItemConfig* config = SelectedItemConfig(selected);
    if (!config || config->CanUse != 1) {
        return;
    }
    if (config->ItemType == kFoodType) {
        GameSound::Play("eat");
        // Clamped to maxHP: health 2 of 3 and food worth 5 give 3, and the surplus is lost.
        AddOnSubHP_OutIsDead(config->EffectValue);
        RaiseHPShow();
    }
    userDataService->SubItem(selected, 1);
}

// The sprite is set for any item with a config, but the object is shown only for a weapon. An
// empty slot just hides it.
void Player::ChangeSelectItemToCheckWeapon() {
    engine::SpriteRenderer* weapon = playerWeaponSprite.Get();
    if (!weapon) {
        return;
    }
    ItemData selected;
    const ItemConfig* config = SelectedItemConfig(selected);
    if (config) {
        weapon->SetSprite(itemService->GetBlockSprite(selected));
    }
    weapon->gameObject()->SetActive(config && config->ItemType == kWeaponType);
}

// A toggle: called while asleep it only gets the player up where they are, otherwise it lays them
// on the bed last reported by UpdateBedState.
void Player::PlayerSleep() {
    if (sleeping) {
        PlayAnimation("idle");
        sleeping = false;
        return;
    }
    gameObject()->SetPosition(bedPosition + Vector3{0.0f, kSleepUp, 0.0f});
    PlayAnimation("sleep");
    // Lying down, the player faces away from the bed's head.
    if (root) {
        Vector3 scale = root->localScale();
        // bedDirction holds the bed's x scale: a bed with a positive one has the player mirrored
        // to the left, one with a negative one to the right.
        float sign = bedDirction >= 0 ? -1.0f : 1.0f;
        root->SetLocalScale({sign * std::fabs(scale.x), scale.y, 0.0f});
    }
    sleeping = true;
}

void Player::UpdateBedState(bool inbed, Vector3 position) {
    bedPosition = position;
    inBedRange = inbed;
    Bus().ExecutionEvent<bool>(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive, inBedRange);
    // Leaving the bed's range ends the sleep: `sleeping` is true here, so PlayerSleep takes its
    // getting-up branch.
    if (!inBedRange && sleeping) {
        PlayerSleep();
    }
}

// Remembers the TNT within touch and switches its button; null forgets it and hides the button.
void Player::UpdateTNTState(Block_TNT* block) {
    block_TNT = block;
    Bus().ExecutionEvent<bool>(eGlobalEvent::UI_GameProcessing_UpdateIgniteTNTButtonActive,
                               block != nullptr);
}

void Player::PlayerIgniteTNT() {
    // Asked for again at the press, since the block may have gone since it was touched.
    if (Block_TNT* block = block_TNT.Get()) {
        block->Ignite();
    }
}

// Solid contacts and triggers end in the same Touch methods, so an object acts alike whichever
// collider it has. The base call comes along because it finds the ground and passes the contact
// on.
void Player::OnCollisionEnter2D(const engine::Collision2D& collision) {
    OrganismBase::OnCollisionEnter2D(collision);
    TouchStart(collision.collider);
}

void Player::OnCollisionStay2D(const engine::Collision2D& collision) {
    OrganismBase::OnCollisionStay2D(collision);
    TouchStay(collision.collider);
}

void Player::OnCollisionExit2D(const engine::Collision2D& collision) {
    TouchEnd(collision.collider);
}

void Player::OnTriggerEnter2D(engine::Collider2D* other) {
    TouchStart(other);
}

void Player::OnTriggerStay2D(engine::Collider2D* other) {
    TouchStay(other);
}

void Player::OnTriggerExit2D(engine::Collider2D* other) {
    TouchEnd(other);
}

// The tests are separate, not a chain, so an object whose layer is in several masks sets off each
// of them.
void Player::TouchStart(engine::Collider2D* other) {
    if (!other) {
        return;
    }
    if (OnLayer(other, pickItemLayer)) {
        PickItem(other);
    }
    if (OnLayer(other, bedLayer)) {
        BedState(other, true);
    }
    if (OnLayer(other, workbenchLayer)) {
        if (PlayerManager* manager = playerManager.Get()) {
            manager->SetPlayerState(true);
        }
    }
    if (OnLayer(other, TNTlayer)) {
        UpdateTNTState(other->gameObject()->GetComponent<Block_TNT>());
    }
}

void Player::TouchStay(engine::Collider2D* other) {
    if (other && OnLayer(other, climbLayer)) {
        // Set on every stay, not once on entering, so climbing returns by itself after
        // ClearMotionWishes has dropped it, or after leaving one climbable piece while still
        // touching the next.
        desiredClimb = true;
    }
}

// Undoes what TouchStart switched on; a pick-up has nothing to undo.
void Player::TouchEnd(engine::Collider2D* other) {
    if (!other) {
        return;
    }
    if (OnLayer(other, bedLayer)) {
        BedState(other, false);
    }
    if (OnLayer(other, workbenchLayer)) {
        if (PlayerManager* manager = playerManager.Get()) {
            manager->SetPlayerState(false);
        }
    }
    if (OnLayer(other, TNTlayer)) {
        UpdateTNTState(nullptr);
    }
    if (OnLayer(other, climbLayer)) {
        desiredClimb = false;
    }
}

// Works for entering and leaving alike. A bed at x 4 with a negative x scale has its middle at
// 3.5, with a positive one at 4.5.
void Player::BedState(engine::Collider2D* bed, bool inbed) {
    engine::GameObject* go = bed->gameObject();
    float scaleX = go->localScale().x;
    // The bed's centre lies between its two cells, towards the way it faces.
    Vector3 centre = go->position() + Vector3{scaleX > 0 ? 0.5f : -0.5f, 0.0f, 0.0f};
    bedDirction = scaleX;
    UpdateBedState(inbed, centre);
}

void Player::PickItem(engine::Collider2D* other) {
    BaseItem* item = other->gameObject()->GetComponent<BaseItem>();
    if (!item || !userDataService) {
        return;
    }
    // Gold goes to the purse and not into the inventory, so it is taken even when AddItem would
    // refuse.
    if (item->IsGold()) {
        userDataService->AddOnSubGold(1);
        GameSound::Play("gold");
        WorldEffects::PickUpPop(item->gameObject()->position(), true);
        item->ItemOnDestroy();
        return;
    }
    int id = item->GetItemID();
    // When the inventory does not take the item it stays in the world, without sound or effect.
    if (!userDataService->AddItem(id, 1)) {
        return;
    }
    GameSound::Play("pickup");
    // The position is read before ItemOnDestroy; after that call only the saved `id` is used, not
    // the item.
    WorldEffects::PickUpPop(item->gameObject()->position(), false);
    item->ItemOnDestroy();
    const ItemConfig* config = itemService ? itemService->GetItemConfig(id) : nullptr;
    if (!config || config->ItemType != kWeaponType) {
        return;
    }
    // The new weapon may have landed in the selected slot, so the sprite in hand is brought up to
    // date.
    ChangeSelectItemToCheckWeapon();
    // A first weapon picked up at step 3 or 4 moves the guide straight to 5; at any other step the
    // guide stays as it is.
    if (userData && !userData->guideComplete &&
        (userData->guideStep == kGuidePickStep || userData->guideStep == kGuideLastPickStep)) {
        userDataService->SetGuideStep(kGuideDoneStep);
        if (MapManager* map = mapManager.Get()) {
            map->CheckGameFinished();
        }
        Bus().ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger);
    }
}
