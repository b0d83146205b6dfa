// Terrain, level maps and their roots; filled in with the world.
#pragma once

#include "game/core/ManagerBase.hpp"

class MapManager : public ManagerBase {
  public:
    // Asked by a creature that left a level (recycled or destroyed) whether the level is won.
    virtual void CheckGameFinished() {}
};
