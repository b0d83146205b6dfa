// The creature the user controls; filled in with the player character.
#pragma once

#include "game/creatures/OrganismBase.hpp"

class Player : public OrganismBase {};
