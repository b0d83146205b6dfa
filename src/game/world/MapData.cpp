#include "game/world/MapData.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "game/core/JsonFieldReader.hpp"

namespace {

engine::Json VectorToJson(engine::Vector3 v) {
    return engine::Json{{"x", engine::FloatToJsonNumber(v.x)},
                        {"y", engine::FloatToJsonNumber(v.y)},
                        {"z", engine::FloatToJsonNumber(v.z)}};
}

bool VectorFromJson(const engine::Json& j, engine::Vector3& out) {
    if (!j.is_object()) {
        return false;
    }
    engine::Vector3 v{};
    float* parts[3] = {&v.x, &v.y, &v.z};
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto it = j.find(names[i]);
        if (it != j.end() && !JsonFieldReader::As(*it, *parts[i])) {
            return false;
        }
    }
    out = v;
    return true;
}

engine::Json VectorsToJson(const std::vector<engine::Vector3>& list) {
    engine::Json a = engine::Json::array();
    for (const engine::Vector3& v : list) {
        a.push_back(VectorToJson(v));
    }
    return a;
}

template <class A, class... Rest>
size_t Shortest(const A& first, const Rest&... rest) {
    return std::min({first.size(), rest.size()...});
}

}  // namespace

engine::Json MapData::ToJson() const {
    engine::Json hp = engine::Json::array();
    for (float value : monsterHP) {
        hp.push_back(engine::FloatToJsonNumber(value));
    }
    engine::Json j;
    j["sandBoxTime"] = engine::FloatToJsonNumber(sandBoxTime);
    j["sandBoxDay"] = sandBoxDay;
    j["playerPosition"] = VectorToJson(playerPosition);
    j["playerRebirthPoint"] = VectorToJson(playerRebirthPoint);
    j["monsterPositions"] = VectorsToJson(monsterPositions);
    j["monsterTypes"] = monsterTypes;
    j["monsterHP"] = hp;
    j["blockPositions"] = VectorsToJson(blockPositions);
    j["blockIDs"] = blockIDs;
    return j;
}

MapData MapData::FromJson(const engine::Json& j, int& typeErrors) {
    MapData d;
    JsonFieldReader r(j, "MapData");
    r.Read("sandBoxTime", d.sandBoxTime);
    r.Read("sandBoxDay", d.sandBoxDay);
    auto vectorElement = [](const engine::Json& e, engine::Vector3& out) {
        return VectorFromJson(e, out);
    };
    for (auto [name, field] : {std::pair{"playerPosition", &d.playerPosition},
                               std::pair{"playerRebirthPoint", &d.playerRebirthPoint}}) {
        if (auto it = j.find(name); it != j.end() && !VectorFromJson(*it, *field)) {
            ++typeErrors;
            engine::Log::Error(std::string("MapData 字段类型错误: ") + name);
        }
    }
    r.ReadList<engine::Vector3>("monsterPositions", d.monsterPositions, vectorElement);
    r.Read("monsterTypes", d.monsterTypes);
    r.ReadList<float>("monsterHP", d.monsterHP, [](const engine::Json& e, float& out) {
        return JsonFieldReader::As(e, out);
    });
    r.ReadList<engine::Vector3>("blockPositions", d.blockPositions, vectorElement);
    r.Read("blockIDs", d.blockIDs);
    typeErrors += r.errors();

    size_t creatures = Shortest(d.monsterPositions, d.monsterTypes, d.monsterHP);
    size_t blocks = Shortest(d.blockPositions, d.blockIDs);
    if (creatures !=
            std::max({d.monsterPositions.size(), d.monsterTypes.size(), d.monsterHP.size()}) ||
        blocks != std::max(d.blockPositions.size(), d.blockIDs.size())) {
        engine::Log::Error("MapData 列表长度不一致 按最短的读取");
        ++typeErrors;
    }
    d.monsterPositions.resize(creatures);
    d.monsterTypes.resize(creatures);
    d.monsterHP.resize(creatures);
    d.blockPositions.resize(blocks);
    d.blockIDs.resize(blocks);
    return d;
}
