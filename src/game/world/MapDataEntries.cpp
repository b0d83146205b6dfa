/*
 * Turns the text of a stored world into its separate members in one pass, through a handler that
 * reacts to each parser event as it arrives. A stack of open containers tells what the current
 * value belongs to, and the last key seen tells which member it fills. Scalars are decoded and
 * stored at once, while a vector is gathered in a scratch record and stored when its object
 * closes. An event answered with false stops the parse, and the read then gives no result at all.
 */
#include "game/world/MapDataEntries.hpp"

#include <array>
#include <cstdint>

#include "engine/core/JsonFieldReader.hpp"

namespace {

using engine::Json;
using engine::JsonFieldReader;

enum class Member {
    kOther,
    kTime,
    kDay,
    kPlayerPosition,
    kPlayerRebirthPoint,
    kMonsterPositions,
    kMonsterTypes,
    kMonsterHP,
    kBlockPositions,
    kBlockIDs,
};

// Names match exactly, letter case included. A name outside the table gives kOther, which
// RecordMember stores nowhere.
Member MemberNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, Member> kNames[] = {
        {"sandBoxTime", Member::kTime},
        {"sandBoxDay", Member::kDay},
        {"playerPosition", Member::kPlayerPosition},
        {"playerRebirthPoint", Member::kPlayerRebirthPoint},
        {"monsterPositions", Member::kMonsterPositions},
        {"monsterTypes", Member::kMonsterTypes},
        {"monsterHP", Member::kMonsterHP},
        {"blockPositions", Member::kBlockPositions},
        {"blockIDs", Member::kBlockIDs},
    };
    for (const auto& [known, member] : kNames) {
        if (name == known) {
            return member;
        }
    }
    return Member::kOther;
}

// What an open object or list is to the record.
enum class Frame { kRecord, kList, kVector, kPassedOver };

// The parser's events, as the JSON library's SAX interface names them. Lists hold no lists and
// vectors no vectors, so one list and one vector at most are open at a time.
class EntryHandler {
  public:
    MapDataEntries out;

    bool null() { return Scalar(Json()); }
    bool boolean(bool value) { return Scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        return Scalar(Json(value));
    }
    // The parser hands over its own string, so it can be moved out instead of copied.
    bool string(Json::string_t& value) { return Scalar(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(size_t) { return Open(true); }
    bool start_array(size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& name) {
        if (frames_.back() == Frame::kRecord) {
            member_ = MemberNamed(name);
        } else if (frames_.back() == Frame::kVector) {
            // Any other name sets -1, so the value that follows is dropped instead of landing in
            // the coordinate named before it.
            vector_.part = name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1;
        }
        return true;
    }
    // The first syntax error ends the parse, and whatever was gathered up to there goes unused.
    bool parse_error(size_t, const std::string&, const Json::exception&) { return false; }

  private:
    // The one vector being read. `parts` starts at zero, so {"x": 5} becomes (5, 0, 0), and `bad`
    // is kept per coordinate so that one unreadable value can be made good by a later one of the
    // same name.
    struct VectorRead {
        Member into = Member::kOther;
        std::array<float, 3> parts{};
        std::array<bool, 3> bad{};
        int part = -1;
    };

    MapDataEntries::Vector* VectorMember(Member m) {
        return m == Member::kPlayerPosition       ? &out.playerPosition
               : m == Member::kPlayerRebirthPoint ? &out.playerRebirthPoint
                                                  : nullptr;
    }

    // Calls `f` with the list member `m` names; false when `m` names no list.
    template <class F>
    bool WithList(Member m, F&& f) {
        switch (m) {
            case Member::kMonsterPositions:
                f(out.monsterPositions);
                return true;
            case Member::kMonsterTypes:
                f(out.monsterTypes);
                return true;
            case Member::kMonsterHP:
                f(out.monsterHP);
                return true;
            case Member::kBlockPositions:
                f(out.blockPositions);
                return true;
            case Member::kBlockIDs:
                f(out.blockIDs);
                return true;
            default:
                return false;
        }
    }

    static const char* ClockName(Member m) {
        return m == Member::kTime ? "sandBoxTime" : m == Member::kDay ? "sandBoxDay" : nullptr;
    }

    // A record member's value (an empty object or list stands for a container); `isList` when
    // the value is a list.
    void RecordMember(const Json& value, bool isList) {
        if (const char* name = ClockName(member_)) {
            out.clock[name] = value;
        } else if (MapDataEntries::Vector* v = VectorMember(member_)) {
            *v = {true, std::nullopt};
        } else {
            WithList(member_, [&](auto& list) {
                list.present = true;
                list.isList = isList;
                // A repeated member starts over; otherwise the entries of its first list would
                // stay in front of those of the second.
                list.entries.clear();
            });
        }
    }

    template <class T>
    static void Append(MapDataEntries::List<T>& list, const Json& value) {
        T read{};
        // A scalar cannot be a vector, yet it still takes its place in the list. Entry i of one
        // list belongs with entry i of its partner, so leaving one out would shift all the later
        // ones.
        if constexpr (std::is_same_v<T, engine::Vector3>) {
            list.entries.emplace_back();
        } else if (JsonFieldReader::As(value, read)) {
            list.entries.emplace_back(std::move(read));
        } else {
            list.entries.emplace_back();
        }
    }

    bool Scalar(const Json& value) {
        if (frames_.empty()) {
            return false;  // not a record
        }
        switch (frames_.back()) {
            case Frame::kRecord:
                RecordMember(value, false);
                break;
            case Frame::kList:
                WithList(list_, [&](auto& list) { Append(list, value); });
                break;
            case Frame::kVector:
                if (vector_.part >= 0) {
                    const auto p = static_cast<size_t>(vector_.part);
                    // Written on success as well as on failure, so for a coordinate given twice
                    // the last value decides.
                    vector_.bad[p] = !JsonFieldReader::As(value, vector_.parts[p]);
                }
                break;
            case Frame::kPassedOver:
                break;
        }
        return true;
    }

    bool Open(bool object) {
        if (frames_.empty()) {
            frames_.push_back(Frame::kRecord);
            // A list at the top level answers false here, which ends the parse.
            return object;
        }
        Frame opened = Frame::kPassedOver;
        switch (frames_.back()) {
            case Frame::kRecord:
                if (VectorMember(member_) && object) {
                    // Starts from zeros, no marks and no current part, so nothing carries over
                    // from the vector before.
                    vector_ = {member_};
                    opened = Frame::kVector;
                } else {
                    RecordMember(object ? Json::object() : Json::array(), !object);
                    // The empty lambda just asks whether the member is a list. A list under
                    // another name stays passed over, though RecordMember has already noted the
                    // wrong type if the member is a known one.
                    if (!object && WithList(member_, [](auto&) {})) {
                        list_ = member_;
                        opened = Frame::kList;
                    }
                }
                break;
            case Frame::kList:
                if (object &&
                    (list_ == Member::kMonsterPositions || list_ == Member::kBlockPositions)) {
                    vector_ = {list_};
                    opened = Frame::kVector;
                } else {
                    WithList(list_, [](auto& list) { list.entries.emplace_back(); });
                }
                break;
            case Frame::kVector:
                if (vector_.part >= 0) {
                    // A container in place of a coordinate spoils that coordinate, and its
                    // contents are passed over.
                    vector_.bad[static_cast<size_t>(vector_.part)] = true;
                }
                break;
            case Frame::kPassedOver:
                break;
        }
        // Pushed even when passed over, because the matching end event pops one frame whatever it
        // was.
        frames_.push_back(opened);
        return true;
    }

    bool Close() {
        const Frame closed = frames_.back();
        frames_.pop_back();
        // Lists took in their entries as they came, so only a vector has something left to store.
        if (closed != Frame::kVector) {
            return true;
        }
        std::optional<engine::Vector3> read;
        if (!vector_.bad[0] && !vector_.bad[1] && !vector_.bad[2]) {
            read = engine::Vector3{vector_.parts[0], vector_.parts[1], vector_.parts[2]};
        }
        if (MapDataEntries::Vector* v = VectorMember(vector_.into)) {
            *v = {true, read};
        } else {
            // Open starts a vector inside a list for these two lists only, so no third case
            // arrives here.
            auto& list = vector_.into == Member::kMonsterPositions ? out.monsterPositions
                                                                   : out.blockPositions;
            list.entries.push_back(read);
        }
        return true;
    }

    // Outermost container first; empty before the first event and again once the record has
    // closed.
    std::vector<Frame> frames_;
    Member member_ = Member::kOther;
    Member list_ = Member::kOther;
    VectorRead vector_;
};

}  // namespace

std::optional<MapDataEntries> MapDataEntries::Read(std::string_view text) {
    EntryHandler handler;
    // The parse is strict by default, so text left over after the closing brace fails it too.
    if (!Json::sax_parse(text.begin(), text.end(), &handler)) {
        return std::nullopt;
    }
    // `out` is a member of a local, so a plain return would copy all the lists.
    return std::move(handler.out);
}
