/*
 * Carries a sandbox world between its lists in memory and the stored JSON text. ToText streams the
 * members through a writer, while ToJson builds the same members as a tree. On the way back
 * MapDataEntries::Read decodes the text and FromText copies over only what the world's rules
 * allow, skipping a bad creature or block in all its parallel lists at once and adding each kind
 * of trouble to the caller's count. RemoveUnknownBlocks is a separate pass over the finished
 * lists, because it needs a test of item ids that FromText does not have.
 */
#include "game/world/MapData.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_set>

#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/JsonWriter.hpp"
#include "engine/core/Log.hpp"
#include "game/core/ePoolType.hpp"
#include "game/world/MapDataEntries.hpp"

namespace {

using engine::JsonFieldReader;

engine::Json VectorToJson(engine::Vector3 v) {
    return engine::Json{{"x", engine::FloatToJsonNumber(v.x)},
                        {"y", engine::FloatToJsonNumber(v.y)},
                        {"z", engine::FloatToJsonNumber(v.z)}};
}

engine::Json VectorsToJson(const std::vector<engine::Vector3>& list) {
    engine::Json a = engine::Json::array();
    for (const engine::Vector3& v : list) {
        a.push_back(VectorToJson(v));
    }
    return a;
}

// A name that does not parse gives an empty optional, which equals none of the kinds, so it is
// refused like a pool that holds no creatures.
bool IsCreatureKind(const std::string& name) {
    std::optional<ePoolType> kind = ParsePoolType(name);
    return kind == ePoolType::Enemey_0 || kind == ePoolType::Enemey_1 ||
           kind == ePoolType::Enemey_2 || kind == ePoolType::Neutral_0;
}

// The grid cell a block stands in; blocks sit on whole coordinates.
int64_t CellKey(engine::Vector3 p) {
    // x fills the high 32 bits and y the low ones; the mask keeps the sign bits of a negative y
    // out of x's half, so (1, -1) gives 0x1ffffffff. Coordinates are rounded first, so 2.0 and 2.4
    // name the same cell, and z plays no part.
    auto x = static_cast<int64_t>(std::lround(p.x));
    auto y = static_cast<int64_t>(std::lround(p.y));
    return (x << 32) ^ (y & 0xffffffff);
}

// A list member that is not a list is logged and counted, and read as an empty list.
template <class T>
const MapDataEntries::List<T>* ListMember(const MapDataEntries::List<T>& list, const char* name,
                                          int& errors) {
    // An absent list is not an error by itself. It still counts as length 0, so when its partner
    // lists have entries the length check at the end of FromText reports it.
    if (!list.present) {
        return nullptr;
    }
    if (!list.isList) {
        ++errors;
        engine::Log::Error(std::string("Field of the wrong type: MapData.") + name);
        return nullptr;
    }
    return &list;
}

template <class T>
size_t SizeOf(const MapDataEntries::List<T>* list) {
    // Null counts as 0, which pulls the shortest length down to 0; the loops in FromText then
    // never run and never touch the null pointer.
    return list ? list->size() : 0;
}

void WriteVector(engine::JsonWriter& w, engine::Vector3 v) {
    w.BeginObject();
    w.Key("x");
    w.Float(v.x);
    w.Key("y");
    w.Float(v.y);
    w.Key("z");
    w.Float(v.z);
    w.EndObject();
}

void WriteVectors(engine::JsonWriter& w, const std::vector<engine::Vector3>& list) {
    w.BeginArray();
    for (const engine::Vector3& v : list) {
        WriteVector(w, v);
    }
    w.EndArray();
}

// Entries left out of a list: the first few are named, then only their number, so a record
// of a million bad entries costs no million log lines.
class LeftOut {
  public:
    explicit LeftOut(const char* list) : list_(list) {}
    ~LeftOut() {
        // The summary is written when the object goes out of scope and its number includes the
        // entries already named: seven bad entries give five single lines, then one line saying 7.
        if (count_ > kNamed) {
            engine::Log::Error("Sandbox save repaired: dropped " + std::to_string(count_) + " " +
                               list_);
        }
    }
    void Add(size_t index, int& errors) {
        // Counted before the log limit is looked at, so the caller's total stays exact when the
        // lines stop.
        ++errors;
        if (++count_ <= kNamed) {
            engine::Log::Error("Sandbox save repaired: dropped " + std::string(list_) + "[" +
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

std::string MapData::ToText() const {
    // The keys follow the order of ToJson; a member added to one has to be added to the other at
    // the same place, or the two texts differ.
    engine::JsonWriter w;
    // A block takes about 40 characters: {"x":-4990.0,"y":-20.0,"z":0.0} and its id.
    w.Reserve(256 + 64 * monsterPositions.size() + 40 * blockPositions.size());
    w.BeginObject();
    w.Key("sandBoxTime");
    w.Float(sandBoxTime);
    w.Key("sandBoxDay");
    w.Int(sandBoxDay);
    w.Key("playerPosition");
    WriteVector(w, playerPosition);
    w.Key("playerRebirthPoint");
    WriteVector(w, playerRebirthPoint);
    w.Key("monsterPositions");
    WriteVectors(w, monsterPositions);
    w.Key("monsterTypes");
    w.BeginArray();
    for (const std::string& type : monsterTypes) {
        w.String(type);
    }
    w.EndArray();
    w.Key("monsterHP");
    w.BeginArray();
    for (float hp : monsterHP) {
        w.Float(hp);
    }
    w.EndArray();
    w.Key("blockPositions");
    WriteVectors(w, blockPositions);
    w.Key("blockIDs");
    w.BeginArray();
    for (int id : blockIDs) {
        w.Int(id);
    }
    w.EndArray();
    w.EndObject();
    return w.Take();
}

std::optional<MapData> MapData::FromText(std::string_view text, int& typeErrors) {
    std::optional<MapDataEntries> read = MapDataEntries::Read(text);
    // Text that cannot be read returns before typeErrors is touched, so the caller has to test the
    // optional and not the count alone.
    if (!read) {
        return std::nullopt;
    }
    const MapDataEntries& in = *read;
    MapData d;
    JsonFieldReader r(in.clock, "MapData");
    // A time outside the day is the clock's to bring into it.
    r.Read("sandBoxTime", d.sandBoxTime);
    r.ReadInRange("sandBoxDay", d.sandBoxDay, 0, std::numeric_limits<int>::max());
    typeErrors += r.errors();
    for (auto [name, field, member] :
         {std::tuple{"playerPosition", &d.playerPosition, &in.playerPosition},
          std::tuple{"playerRebirthPoint", &d.playerRebirthPoint, &in.playerRebirthPoint}}) {
        if (!member->present) {
            continue;
        }
        // A position that is present but unreadable leaves the field at the origin and counts one
        // error; an absent one leaves it there without counting.
        if (member->value) {
            *field = *member->value;
        } else {
            ++typeErrors;
            engine::Log::Error(std::string("MapData field of the wrong type: ") + name);
        }
    }

    const auto* positions = ListMember(in.monsterPositions, "monsterPositions", typeErrors);
    const auto* types = ListMember(in.monsterTypes, "monsterTypes", typeErrors);
    const auto* hps = ListMember(in.monsterHP, "monsterHP", typeErrors);
    // Only indexes below the shortest list exist in all three, so this bound is what makes the
    // entries[i] lookups below valid.
    const size_t creatures = std::min({SizeOf(positions), SizeOf(types), SizeOf(hps)});
    LeftOut badCreatures("monster");
    for (size_t i = 0; i < creatures; ++i) {
        const std::optional<engine::Vector3>& at = positions->entries[i];
        const std::optional<std::string>& kind = types->entries[i];
        const std::optional<float>& hp = hps->entries[i];
        // One unusable part drops the whole creature. Skipping only that part would shift the
        // later entries of one list against the other two.
        if (!at || !kind || !IsCreatureKind(*kind) || !hp) {
            badCreatures.Add(i, typeErrors);
            continue;
        }
        // The limit is on creatures kept, not entries read, and is tested only once a further good
        // entry turns up. Exactly kMaxCreatures good ones therefore raise no error, and the rest
        // of a longer list counts as one.
        if (d.monsterPositions.size() == kMaxCreatures) {
            engine::Log::Error("Sandbox save repaired: too many creatures, kept the first " +
                               std::to_string(kMaxCreatures) + "");
            ++typeErrors;
            break;
        }
        d.monsterPositions.push_back(*at);
        d.monsterTypes.push_back(*kind);
        // A creature saved during its death delay comes back with 0 and dies at the next hit.
        d.monsterHP.push_back(std::max(*hp, 0.0f));
    }

    const auto* blockPositions = ListMember(in.blockPositions, "blockPositions", typeErrors);
    const auto* blockIDs = ListMember(in.blockIDs, "blockIDs", typeErrors);
    const size_t blocks = std::min(SizeOf(blockPositions), SizeOf(blockIDs));
    std::unordered_set<int64_t> taken;
    // The reservations stop at kMaxBlocks, so a list of many millions of entries does not claim
    // memory for blocks that would be cut off anyway.
    taken.reserve(std::min(blocks, kMaxBlocks));
    size_t stacked = 0;
    LeftOut badBlocks("block");
    d.blockPositions.reserve(std::min(blocks, kMaxBlocks));
    d.blockIDs.reserve(std::min(blocks, kMaxBlocks));
    for (size_t i = 0; i < blocks; ++i) {
        const std::optional<engine::Vector3>& at = blockPositions->entries[i];
        const std::optional<int>& id = blockIDs->entries[i];
        // Only negative ids are refused here. Whether a positive id names an item is left to
        // RemoveUnknownBlocks.
        if (!at || !id || *id < 0) {
            badBlocks.Add(i, typeErrors);
            continue;
        }
        // The cell is claimed before the limit is tested, so a duplicate met when the lists are
        // full is counted as stacked and does not end the loop.
        if (!taken.insert(CellKey(*at)).second) {
            ++stacked;
            continue;
        }
        if (d.blockPositions.size() == kMaxBlocks) {
            engine::Log::Error("Sandbox save repaired: too many blocks, kept the first " +
                               std::to_string(kMaxBlocks) + "");
            ++typeErrors;
            break;
        }
        d.blockPositions.push_back(*at);
        d.blockIDs.push_back(*id);
    }
    if (stacked > 0) {
        // The first block saved in a cell keeps it.
        engine::Log::Error("Sandbox save repaired: dropped " + std::to_string(stacked) +
                           " extra blocks sharing a cell");
        ++typeErrors;
    }

    // Compares the longest list with the shortest: 5 positions, 5 types and 3 hit points read 3
    // creatures and report a difference. Creatures and blocks share the one error.
    const size_t longestCreatures = std::max({SizeOf(positions), SizeOf(types), SizeOf(hps)});
    const size_t longestBlocks = std::max(SizeOf(blockPositions), SizeOf(blockIDs));
    if (creatures != longestCreatures || blocks != longestBlocks) {
        engine::Log::Error("MapData lists differ in length; read up to the shortest");
        ++typeErrors;
    }
    return d;
}

// Closes the gaps in place. kept never passes i, so no entry is overwritten before it is read: ids
// 3, 99, 7 with 99 unknown end as 3, 7. Both lists are indexed by the length of blockIDs and must
// be equally long.
int MapData::RemoveUnknownBlocks(const std::function<bool(int)>& isBlockID) {
    int removed = 0;
    size_t kept = 0;
    LeftOut unknown("block (unknown id)");
    for (size_t i = 0; i < blockIDs.size(); ++i) {
        if (!isBlockID(blockIDs[i])) {
            // removed is handed over as the error counter, so Add keeps the return value; the
            // index it logs is the one before the gaps close.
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
