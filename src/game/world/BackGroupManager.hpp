// The world clock of sandbox games and the sky, sun and moon that follow it; filled in with the
// day-night cycle. The map service saves and restores `worldDay` and `worldTime`.
#pragma once

#include "game/core/ManagerBase.hpp"

class BackGroupManager : public ManagerBase {
  public:
    // Seconds of play per world day.
    float oneDayTotalTime = 360.0f;
    int worldDay = 0;
    // Seconds since the start of the current day: 0 <= worldTime < oneDayTotalTime.
    float worldTime = 0.0f;
};
