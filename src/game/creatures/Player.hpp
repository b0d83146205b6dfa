// The creature the user controls. Its wishes come from the HUD over the event bus (move, stop,
// jump, attack, eat, sleep, ignite) and from the world tap: the last finger's first frame (or
// a mouse press) not over the UI, turned into a world point through the main camera, breaks the
// block under it or places the selected item in the empty cell there, when the nearest point
// of that cell lies within `clickRaduis` of the point one unit above the feet. Touching the world's
// trigger blocks tells it where the bed, workbench, TNT and ladders are; touching a dropped item
// picks it up. Results go back to the HUD as bus events.
//
// Invariants: there is one player, never pooled; it is dead from `Dead` until `ReSetState`;
// `sleeping` only while it lies in a bed; `block_TNT` is the TNT whose trigger it stands in.
#pragma once

#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/core/eGameState.hpp"
#include "game/creatures/MotionSounds.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/SwingReach.hpp"
#include "game/data/ItemData.hpp"
#include "game/world/Block_TNT.hpp"

class BaseBlock;
class MapService;
class PlayerManager;
struct ItemConfig;
struct UserData;

class Player : public OrganismBase {
  public:
    float directAttackPower = 5.0f;
    float clickRaduis = 2.0f;
    // Layer masks (bit n selects layer n).
    int pickItemLayer = 0;
    int workbenchLayer = 0;
    int bedLayer = 0;
    int TNTlayer = 0;
    int climbLayer = 0;
    engine::Ref<engine::Camera> mainCamera;
    MapService* mapService = nullptr;
    engine::Ref<PlayerManager> playerManager;
    UserData* userData = nullptr;
    float attackPointOffsetX = 0.0f;
    engine::Vector2 attackBox{};
    bool inBedRange = false;
    bool sleeping = false;
    engine::Vector3 bedPosition{};
    float bedDirction = 0.0f;
    engine::Ref<engine::SpriteRenderer> playerWeaponSprite;
    engine::Ref<Block_TNT> block_TNT;
    MotionSounds motionSounds;
    // After a hit the player cannot be hit again for this long, and blinks meanwhile, so one
    // touch of a creature, a blast or spikes is one hit.
    float invulnerableTime = 0.5f;
    float invulnerableLeft = 0.0f;
    // The child "Swing" that shows where an attack reaches.
    engine::Ref<SwingReach> swingReach;

    // Knock-back of a player attack.
    static constexpr float kAttackRepelPower = 5.0f;
    static constexpr float kSkinScale = 0.8f;
    static constexpr int kBedItemID = 22;

    // Dresses the player in `skinObject`: it goes under "Root" and drives the animations.
    void UpdateSkin(engine::GameObject* skinObject);
    void Init() override;
    void ReSetState();
    void ReSetPoition(engine::Vector3 position);
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void Attack(float hurt) override;
    void OnDamage(float value, engine::Vector3 worldPos, float repelPower) override;
    void Dead(float delayTime) override;
    bool Invulnerable() const override { return invulnerableLeft > 0.0f; }
    // Health lost to hunger: not a hit, so it neither waits for nor starts the time in which
    // hits glance off.
    void SurviveDamage(float value);

    // Where hostiles aim and where spawning keeps its distance from: the body's centre.
    engine::Vector3 GetCentralPoint() const {
        return gameObject()->position() + roleCenterUpOffset;
    }

    // --- Bus commands ---
    void UIDesiredJump() { desiredJump = true; }
    void SetInputDirction(engine::Vector2 direction);
    void MoveStop();
    void PlayerAttack() { Attack(0); }
    void PlayerSleep();
    void EdibleItem();
    void PlayerIgniteTNT();
    void ChangeSelectItemToCheckWeapon();

    // The world tap's reach, shared by every pointer (a finger, the mouse, the pad's target):
    // the cell of the point has its nearest point within `clickRaduis` of the chest, one unit
    // above the feet.
    engine::Vector2 TapReachCentre() const;
    bool InTapReach(engine::Vector2 tapped) const;
    // A tap on the world at `point`: breaks the block there or places the selected item, when
    // the point lies within reach and the player is alive.
    void TapWorld(engine::Vector2 point);

    void UpdateBedState(bool inbed, engine::Vector3 position);
    void UpdateTNTState(Block_TNT* block);

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

  private:
    void RegisterBusHandlers();
    void OnGameStateChange(eGameState state);
    void ClearMotionWishes();
    void RaiseHPShow();
    // Health down by `value` (a hit or hunger), with the hurt's flash and sound, death at 0 and
    // the HUD told.
    void LoseHealth(float value);
    const ItemConfig* SelectedItemConfig(ItemData& selected) const;

    bool TapWorldPoint(engine::Vector2& world) const;
    void WorldTap(engine::Vector2 point);
    void PlaceSelectedItem(engine::Vector2 point);
    void BreakBlock(BaseBlock& block);

    // Dropped items may be solid or triggers: both kinds of contact come here.
    void TouchStart(engine::Collider2D* other);
    void TouchStay(engine::Collider2D* other);
    void TouchEnd(engine::Collider2D* other);
    void PickItem(engine::Collider2D* other);
    void BedState(engine::Collider2D* bed, bool inbed);
};
