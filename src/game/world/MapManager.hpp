// Terrain, level maps and their roots; filled in with the world.
#pragma once

#include "game/core/ManagerBase.hpp"

class MapManager : public ManagerBase {};
