// The player as the HUD's helpers read it: found once the launcher has loaded everything, then
// kept as a weak reference in `cached`, so a helper never holds a player that is gone.
#pragma once

#include "engine/core/Object.hpp"

class Player;

Player* FindHudPlayer(engine::Ref<Player>& cached);
