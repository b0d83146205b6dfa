// A block that hurts the creatures touching it: a hurt when the touch starts and another every
// `harmInterval` seconds while it lasts. The wait is kept by the creature, not the block, so
// neither bouncing on spikes nor standing across two of them hurts faster.
#pragma once

#include "game/world/BaseBlock.hpp"

class Block_Harm : public BaseBlock {
  public:
    float harmPower = 0.0f;
    float repelPower = 0.0f;
    // Layer mask (bit n selects layer n) of the objects it hurts.
    int harmLayer = 0;
    float harmInterval = 1.0f;

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;

  private:
    void Harm(const engine::Collision2D& collision);
};
