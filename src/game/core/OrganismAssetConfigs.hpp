// The creature spawn settings of a sandbox game: how often hostile and neutral creatures
// come, how many at world creation and per cycle, the most alive at once, and the kinds to
// draw from (a kind listed twice is drawn twice as often). Edited as a data asset.
#pragma once

#include <vector>

#include "engine/core/Json.hpp"
#include "game/core/ePoolType.hpp"

struct OrganismAssetConfigs {
    int monsterCycle = 0;
    std::vector<ePoolType> monsters;
    int startCreateMonsterCount = 0;
    int cycleCreateMonsterCount = 0;
    int maxMonsterCount = 0;
    int neutralOrganismCycle = 0;
    std::vector<ePoolType> neutralOrganisms;
    int startCreateNeutralOrganismCount = 0;
    int cycleCreateNeutralOrganismrCount = 0;
    int maxNeutralOrganismCount = 0;

    // Kinds are written by name ("Enemey_0") or number; unknown ones are left out (logged).
    static OrganismAssetConfigs FromJson(const engine::Json& j, const std::string& where);
};
