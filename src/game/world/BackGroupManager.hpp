// The sky and the day-night cycle; filled in with the world.
#pragma once

#include "game/core/ManagerBase.hpp"

class BackGroupManager : public ManagerBase {};
