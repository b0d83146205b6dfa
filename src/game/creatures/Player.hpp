// The creature the user controls; filled in with the player character.
#pragma once

#include "game/creatures/OrganismBase.hpp"

class Player : public OrganismBase {
  public:
    // Where hostiles aim and where spawning keeps its distance from: the body's centre.
    engine::Vector3 GetCentralPoint() const {
        return gameObject()->position() + roleCenterUpOffset;
    }
};
