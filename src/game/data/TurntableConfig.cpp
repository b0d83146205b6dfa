/*
 * Reads the lucky wheel's rows and icon lists from JSON and parses its reward strings. A row keeps
 * its rewards as text; TurntableReward::Parse turns one into numbers when it is needed.
 */
#include "game/data/TurntableConfig.hpp"

#include <sstream>

#include "game/core/JsonFieldReader.hpp"

TurntableConfig TurntableConfig::FromJson(const engine::Json& row, const std::string& where) {
    TurntableConfig c;
    JsonFieldReader r(row, where);
    r.Read("ID", c.ID);
    r.Read("Rewards", c.Rewards);
    r.Read("Weights", c.Weights);
    r.Read("TurntablePoint", c.TurntablePoint);
    return c;
}

TurntableReward TurntableReward::Parse(const std::string& text) {
    std::istringstream in(text);
    TurntableReward reward;
    char comma1 = 0;
    char comma2 = 0;
    // Nothing but blanks may follow the third number: "1,4,1" passes, while "1,4", "1;4;1" and
    // "1,4,1x" do not.
    if (in >> reward.type >> comma1 >> reward.id >> comma2 >> reward.count && comma1 == ',' &&
        comma2 == ',' && (in >> std::ws).eof()) {
        return reward;
    }
    // A fresh value, because a failed read may have filled some members already: "1,4" has set
    // type to 1.
    return TurntableReward{};
}

TurntableAssetConfigs TurntableAssetConfigs::FromJson(const engine::Json& j,
                                                      const std::string& where) {
    TurntableAssetConfigs c;
    JsonFieldReader r(j, where);
    r.Read("turntableGoldSprites", c.turntableGoldSprites);
    r.Read("turntableRootSprites", c.turntableRootSprites);
    r.Read("playerSkinSprites", c.playerSkinSprites);
    return c;
}
