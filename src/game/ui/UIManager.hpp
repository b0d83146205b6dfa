// Opens, closes and finds windows by class; filled in with the interface.
#pragma once

#include "game/core/ManagerBase.hpp"

class UIManager : public ManagerBase {};
