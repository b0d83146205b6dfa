// Builds the engine for the command line's options, opens the scene document and runs it.
#pragma once

#include "app/AppOptions.hpp"

int RunGame(const AppOptions& options);
