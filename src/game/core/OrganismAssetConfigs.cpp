/*
 * Builds the spawn settings from one JSON object, the plain numbers through the checked reader and
 * the two kind lists through a helper that judges each entry alone, so a bad kind costs only
 * itself.
 */
#include "game/core/OrganismAssetConfigs.hpp"

#include <optional>
#include <string>

#include "engine/core/Log.hpp"
#include "game/core/JsonFieldReader.hpp"

namespace {

std::vector<ePoolType> ReadKinds(const engine::Json& j, const char* name,
                                 const std::string& where) {
    std::vector<ePoolType> kinds;
    // Only an object is searched. A missing list is taken as empty without a log, whereas a member
    // that is not an array is logged.
    auto it = j.is_object() ? j.find(name) : j.end();
    if (!j.is_object() || it == j.end()) {
        return kinds;
    }
    if (!it->is_array()) {
        engine::Log::Error("Field of the wrong type: " + where + "." + name);
        return kinds;
    }
    for (const engine::Json& e : *it) {
        std::optional<ePoolType> kind;
        int number = -1;
        if (e.is_string()) {
            kind = ParsePoolType(e.get<std::string>());
        } else if (JsonFieldReader::As(e, number) && number >= 0 &&
                   number < static_cast<int>(kPoolTypeNames.size())) {
            // Numbers are enum positions, 0 to 11 with the present twelve names: 7 gives Enemey_0,
            // just as that string does, while 12 fails the bound and is logged instead of being
            // cast to a kind that does not exist.
            kind = static_cast<ePoolType>(number);
        }
        if (kind) {
            kinds.push_back(*kind);
        } else {
            engine::Log::Error("Creature settings kind invalid: " + where + "." + name + " " +
                               e.dump());
        }
    }
    return kinds;
}

}  // namespace

OrganismAssetConfigs OrganismAssetConfigs::FromJson(const engine::Json& j,
                                                    const std::string& where) {
    OrganismAssetConfigs c;
    JsonFieldReader r(j, where);
    r.Read("monsterCycle", c.monsterCycle);
    c.monsters = ReadKinds(j, "monsters", where);
    r.Read("startCreateMonsterCount", c.startCreateMonsterCount);
    r.Read("cycleCreateMonsterCount", c.cycleCreateMonsterCount);
    r.Read("maxMonsterCount", c.maxMonsterCount);
    r.Read("neutralOrganismCycle", c.neutralOrganismCycle);
    c.neutralOrganisms = ReadKinds(j, "neutralOrganisms", where);
    r.Read("startCreateNeutralOrganismCount", c.startCreateNeutralOrganismCount);
    // Keys are matched letter by letter, so this spelling has to agree with the one in the asset.
    r.Read("cycleCreateNeutralOrganismrCount", c.cycleCreateNeutralOrganismrCount);
    r.Read("maxNeutralOrganismCount", c.maxNeutralOrganismCount);
    return c;
}
