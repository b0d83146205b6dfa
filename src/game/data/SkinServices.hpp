// Skin templates and their unlock table; filled in with the game data.
#pragma once

#include "game/core/ServiceBase.hpp"

class SkinServices : public ServiceBase {};
