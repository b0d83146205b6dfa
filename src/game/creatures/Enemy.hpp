// A melee hostile: wanders until the player comes within `vigilanceRadius`, chases it at
// `maxRunSpeed` until it is `maxFollowRadius` away, and within `attackRadius` stands and strikes
// the first solid collider of `attackLayer` around its body centre, once per `attackCD`.
// Without a player it stands still.
#pragma once

#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"

class Enemy : public OrganismBase {
  public:
    engine::Ref<PlayerManager> playerManager;
    engine::Ref<Player> player;

    void Init() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void Attack(float hurt) override;
    void OnDamage(float value, engine::Vector3 worldPos, float repelPower) override;
};
