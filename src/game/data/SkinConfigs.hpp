// One row of the skin unlock table: the skin's gold price and whether it is won on the lucky
// wheel (TurntableUnlock 1) rather than bought.
#pragma once

#include <string>

#include "engine/core/Json.hpp"
#include "game/core/JsonFieldReader.hpp"

struct SkinConfigs {
    int ID = 0;
    int GoldUnlockCost = 0;
    int TurntableUnlock = 0;

    static SkinConfigs FromJson(const engine::Json& row, const std::string& where) {
        SkinConfigs c;
        JsonFieldReader r(row, where);
        r.Read("ID", c.ID);
        r.Read("GoldUnlockCost", c.GoldUnlockCost);
        r.Read("TurntableUnlock", c.TurntableUnlock);
        return c;
    }
};

using SkinConfigArray = ConfigArray<SkinConfigs>;
