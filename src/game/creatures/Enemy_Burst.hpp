// An exploding hostile. It wanders and chases like `Enemy`, but within `attackRadius` it ignites
// instead of striking: it stops, flashes `colorChangeSprite` red ever faster for `delayTime`
// seconds and blasts like a TNT block (damage `attackPower`, knock-back `repelPower`), dying in
// its own blast. Killed while the fuse burns, it never explodes.
//
// States: alive -> (Ignite) burning, frozen -> (delayTime) exploded, "Root" hidden, dead ->
// (1 s) drop, recycled. Init resets a reused exploder to alive, visible and white.
#pragma once

#include "game/creatures/Enemy.hpp"
#include "game/world/BurstFuse.hpp"

class Enemy_Burst : public Enemy, public BurstFuse {
  public:
    engine::Ref<engine::SpriteRenderer> colorChangeSprite;

    Enemy_Burst() : BurstFuse(1.0f) {}

    void Init() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void Attack(float hurt) override;
    void Ignite();
    void TNTBurst() override;
    void Dead(float delayRecycleTime) override;
    void OnRecycle() override;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

  private:
    void SetFlashColor(engine::Color color) override;
};
