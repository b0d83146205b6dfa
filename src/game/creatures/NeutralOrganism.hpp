// A passive creature: it only wanders, never flees or fights back, and drops its loot when
// killed.
#pragma once

#include "game/creatures/OrganismBase.hpp"

class NeutralOrganism : public OrganismBase {
  public:
    void Init() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnDamage(float value, engine::Vector3 worldPos, float repelPower) override;
};
