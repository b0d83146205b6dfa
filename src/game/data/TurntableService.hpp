// The lucky wheel's table and draw; filled in with the game data.
#pragma once

#include "game/core/ServiceBase.hpp"

class TurntableService : public ServiceBase {};
