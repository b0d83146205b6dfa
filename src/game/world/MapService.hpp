// Level templates and the saved sandbox world; filled in with the world.
#pragma once

#include "game/core/ServiceBase.hpp"

class MapService : public ServiceBase {};
