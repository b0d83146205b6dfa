// The player's save record; filled in with the game data.
#pragma once

#include "game/core/ServiceBase.hpp"

class UserDataService : public ServiceBase {};
