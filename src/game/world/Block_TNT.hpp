// A TNT block. Ignited, it flashes red ever faster for `delayTime` seconds, then blasts
// everything within `burstRadius`: other TNT is ignited (its own full fuse), creatures are hurt,
// blocks break with their loot and dropped items vanish. A second after the blast the block
// returns to its pool. While the fuse burns the block cannot be broken.
//
// States: idle -> (Ignite) burning -> (delayTime) exploded, sprite hidden, still `isIgnite` ->
// (1 s) recycled. Init resets a reused block to idle.
#pragma once

#include "engine/effects/ParticleSystem.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/tween/Tween.hpp"
#include "game/world/BaseBlock.hpp"

class Block_TNT : public BaseBlock {
  public:
    bool startToIgnite = false;
    float damagePower = 0.0f;
    float repelPower = 0.0f;
    float delayTime = 1.0f;
    float burstRadius = 2.0f;
    // Layer masks (bit n selects layer n).
    int TNTLayer = 0;
    int burstLayer = 0;
    engine::Ref<engine::ParticleSystem> burstEffect;
    bool isIgnite = false;
    engine::Disposable delayBurstDisposable;
    engine::Disposable delayRecycleDisposable;
    float holdRedDuraction = 0.05f;
    float holdRedTime = 0.0f;
    float flashingInterval = 0.0f;
    float flashingTime = 0.0f;
    float totalDelayTime = 0.0f;

    ~Block_TNT() override;

    void Init(const ItemConfig& config) override;
    bool BlockOnDestroy(bool dropItem) override;
    void Ignite();
    void TNTBurst();

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    static constexpr float kFirstFlashInterval = 0.5f;
    static constexpr float kLastFlashInterval = 0.05f;
    static constexpr float kRecycleDelay = 1.0f;

  private:
    void Fuse();
    void SetSpriteColor(engine::Color color);
    void ShowSprite(bool show);
    void StopAll();

    engine::Tween flashTween;
};
