#include "game/world/MapData.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "game/core/ePoolType.hpp"

namespace {

using engine::JsonFieldReader;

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

bool IsCreatureKind(const std::string& name) {
    std::optional<ePoolType> kind = ParsePoolType(name);
    return kind == ePoolType::Enemey_0 || kind == ePoolType::Enemey_1 ||
           kind == ePoolType::Enemey_2 || kind == ePoolType::Neutral_0;
}

// The grid cell a block stands in; blocks sit on whole coordinates.
int64_t CellKey(engine::Vector3 p) {
    auto x = static_cast<int64_t>(std::lround(p.x));
    auto y = static_cast<int64_t>(std::lround(p.y));
    return (x << 32) ^ (y & 0xffffffff);
}

// The members of one entry of parallel lists, or false when the list is not a list (logged).
const engine::Json* ListMember(const engine::Json& j, const char* name, int& errors) {
    auto it = j.find(name);
    if (it == j.end()) {
        return nullptr;
    }
    if (!it->is_array()) {
        ++errors;
        engine::Log::Error(std::string("字段类型错误: MapData.") + name);
        return nullptr;
    }
    return &*it;
}

size_t SizeOf(const engine::Json* list) {
    return list ? list->size() : 0;
}

// Entries left out of a list: the first few are named, then only their number, so a record
// of a million bad entries costs no million log lines.
class LeftOut {
  public:
    explicit LeftOut(const char* list) : list_(list) {}
    ~LeftOut() {
        if (count_ > kNamed) {
            engine::Log::Error("沙盒存档修复: 共舍弃 " + std::to_string(count_) + " 个 " + list_);
        }
    }
    void Add(size_t index, int& errors) {
        ++errors;
        if (++count_ <= kNamed) {
            engine::Log::Error("沙盒存档修复: 舍弃 " + std::string(list_) + "[" +
                               std::to_string(index) + "]");
        }
    }

  private:
    static constexpr size_t kNamed = 5;
    const char* list_;
    size_t count_ = 0;
};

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

engine::Json MapData::ParseText(std::string_view text) {
    return engine::ParseRecordText(
        text,
        {"sandBoxTime", "sandBoxDay", "playerPosition", "playerRebirthPoint", "monsterPositions",
         "monsterTypes", "monsterHP", "blockPositions", "blockIDs", "x", "y", "z"});
}

MapData MapData::FromJson(const engine::Json& j, int& typeErrors) {
    MapData d;
    JsonFieldReader r(j, "MapData");
    // A time outside the day is the clock's to bring into it.
    r.Read("sandBoxTime", d.sandBoxTime);
    r.ReadInRange("sandBoxDay", d.sandBoxDay, 0, std::numeric_limits<int>::max());
    typeErrors += r.errors();
    if (!j.is_object()) {
        return d;
    }
    for (auto [name, field] : {std::pair{"playerPosition", &d.playerPosition},
                               std::pair{"playerRebirthPoint", &d.playerRebirthPoint}}) {
        if (auto it = j.find(name); it != j.end() && !VectorFromJson(*it, *field)) {
            ++typeErrors;
            engine::Log::Error(std::string("MapData 字段类型错误: ") + name);
        }
    }

    const engine::Json* positions = ListMember(j, "monsterPositions", typeErrors);
    const engine::Json* types = ListMember(j, "monsterTypes", typeErrors);
    const engine::Json* hps = ListMember(j, "monsterHP", typeErrors);
    const size_t creatures = std::min({SizeOf(positions), SizeOf(types), SizeOf(hps)});
    LeftOut badCreatures("monster");
    for (size_t i = 0; i < creatures; ++i) {
        engine::Vector3 at;
        std::string kind;
        float hp = 0.0f;
        if (!VectorFromJson((*positions)[i], at) || !JsonFieldReader::As((*types)[i], kind) ||
            !IsCreatureKind(kind) || !JsonFieldReader::As((*hps)[i], hp)) {
            badCreatures.Add(i, typeErrors);
            continue;
        }
        if (d.monsterPositions.size() == kMaxCreatures) {
            engine::Log::Error("沙盒存档修复: 生物过多 只保留前 " + std::to_string(kMaxCreatures) +
                               " 个");
            ++typeErrors;
            break;
        }
        d.monsterPositions.push_back(at);
        d.monsterTypes.push_back(std::move(kind));
        // A creature saved during its death delay comes back with 0 and dies at the next hit.
        d.monsterHP.push_back(std::max(hp, 0.0f));
    }

    const engine::Json* blockPositions = ListMember(j, "blockPositions", typeErrors);
    const engine::Json* blockIDs = ListMember(j, "blockIDs", typeErrors);
    const size_t blocks = std::min(SizeOf(blockPositions), SizeOf(blockIDs));
    std::unordered_set<int64_t> taken;
    taken.reserve(std::min(blocks, kMaxBlocks));
    size_t stacked = 0;
    LeftOut badBlocks("block");
    for (size_t i = 0; i < blocks; ++i) {
        engine::Vector3 at;
        int id = -1;
        if (!VectorFromJson((*blockPositions)[i], at) || !JsonFieldReader::As((*blockIDs)[i], id) ||
            id < 0) {
            badBlocks.Add(i, typeErrors);
            continue;
        }
        if (!taken.insert(CellKey(at)).second) {
            ++stacked;
            continue;
        }
        if (d.blockPositions.size() == kMaxBlocks) {
            engine::Log::Error("沙盒存档修复: 方块过多 只保留前 " + std::to_string(kMaxBlocks) +
                               " 个");
            ++typeErrors;
            break;
        }
        d.blockPositions.push_back(at);
        d.blockIDs.push_back(id);
    }
    if (stacked > 0) {
        // The first block saved in a cell keeps it.
        engine::Log::Error("沙盒存档修复: 同一格中多余的方块 " + std::to_string(stacked) +
                           " 个已舍弃");
        ++typeErrors;
    }

    const size_t longestCreatures = std::max({SizeOf(positions), SizeOf(types), SizeOf(hps)});
    const size_t longestBlocks = std::max(SizeOf(blockPositions), SizeOf(blockIDs));
    if (creatures != longestCreatures || blocks != longestBlocks) {
        engine::Log::Error("MapData 列表长度不一致 按最短的读取");
        ++typeErrors;
    }
    return d;
}

int MapData::RemoveUnknownBlocks(const std::function<bool(int)>& isBlockID) {
    int removed = 0;
    size_t kept = 0;
    LeftOut unknown("block (unknown id)");
    for (size_t i = 0; i < blockIDs.size(); ++i) {
        if (!isBlockID(blockIDs[i])) {
            unknown.Add(i, removed);
            continue;
        }
        blockPositions[kept] = blockPositions[i];
        blockIDs[kept] = blockIDs[i];
        ++kept;
    }
    blockPositions.resize(kept);
    blockIDs.resize(kept);
    return removed;
}
