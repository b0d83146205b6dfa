// Owns the one player: its child object "Player". Other parts of the game reach the player
// through it; the skin, placement and survival drain are filled in with the player character.
#pragma once

#include "engine/scene/GameObject.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/creatures/Player.hpp"

class PlayerManager : public ManagerBase {
  public:
    engine::Ref<Player> player;

    void Init() override;
    Player* GetPlayer() const { return player.Get(); }
};
