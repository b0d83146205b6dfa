// A start that cannot go on says why where the player will look: on stderr for a terminal, in
// the log for later, and, started from a desktop menu where neither is seen, in a message box.
// A start meant for a window refuses at once when there is no display, rather than play
// unseen while it holds the data folder.
#pragma once

#include <string>

#include "app/AppOptions.hpp"

// Reports `reason` on stderr, in the log (the open one, else blockfield.log in the log folder)
// and, for a windowed start with a display, in a message box that waits to be closed, unless
// `boxed` is false (the player is shown something better).
void RefuseStart(const AppOptions& options, const std::string& reason, bool boxed = true);

// Why a window cannot be shown (no display reached), or empty when one can. A video driver
// named in SDL_VIDEODRIVER is taken as meant, the dummy one of tests included.
std::string NoDisplayCause();
