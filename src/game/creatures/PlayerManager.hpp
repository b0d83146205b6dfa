// The player's skin, placement and survival drain; filled in with the creatures.
#pragma once

#include "game/core/ManagerBase.hpp"

class PlayerManager : public ManagerBase {};
