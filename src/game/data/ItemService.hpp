// Item, recipe, drop and block-sprite tables; filled in with the game data.
#pragma once

#include "game/core/ServiceBase.hpp"

class ItemService : public ServiceBase {};
