// A TNT block. Ignited, it flashes red ever faster for `delayTime` seconds, then blasts
// everything within `burstRadius` (the fuse and blast it shares with exploding creatures). A
// second after the blast the block returns to its pool. While the fuse burns the block cannot be
// broken.
//
// States: idle -> (Ignite) burning -> (delayTime) exploded, sprite hidden, still `isIgnite` ->
// (1 s) recycled. Init resets a reused block to idle.
#pragma once

#include "engine/rx/Disposable.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BurstFuse.hpp"

class Block_TNT final : public BaseBlock, public BurstFuse {
  public:
    bool startToIgnite = false;
    float damagePower = 0.0f;
    float repelPower = 0.0f;
    engine::Disposable delayRecycleDisposable;

    Block_TNT() : BurstFuse(2.0f) {}
    ~Block_TNT() override;

    void Init(const ItemConfig& config) override;
    bool BlockOnDestroy(bool dropItem) override;
    void Ignite();
    void TNTBurst() override;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    static constexpr float kRecycleDelay = 1.0f;

  private:
    void SetFlashColor(engine::Color color) override;
    void ShowSprite(bool show);
    void StopAll();
};
