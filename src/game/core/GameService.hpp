// The state of the current game; its loads and streams come with the game-state work.
#pragma once

#include "game/core/ServiceBase.hpp"

class GameService : public ServiceBase {};
