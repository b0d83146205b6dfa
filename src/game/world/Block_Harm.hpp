// A block that hurts creatures bumping into it: once per contact start, so standing on it
// costs nothing more.
#pragma once

#include "game/world/BaseBlock.hpp"

class Block_Harm : public BaseBlock {
  public:
    float harmPower = 0.0f;
    float repelPower = 0.0f;
    // Layer mask (bit n selects layer n) of the objects it hurts.
    int harmLayer = 0;

    void Fields(engine::FieldVisitor& v) override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};
