// A stored world's text read event by event (the JSON library's SAX parser) into its members as
// they stand: each list entry decoded as far as its type allows, nothing checked against the
// world yet (MapData::FromText does that). A tree of a wide world's text would cost a million
// small allocations to build and free, several times what reading it this way costs.
//
// What is read is what the JSON reads as: of a member named twice the last one counts, members
// of other names are passed over at any depth, a vector's missing coordinates are 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"

struct MapDataEntries {
    // One member that is a list: absent, something else (a type error), or a list of entries,
    // each empty where it could not be read as the list's type.
    template <class T>
    struct List {
        bool present = false;
        bool isList = false;
        std::vector<std::optional<T>> entries;
        size_t size() const { return entries.size(); }
    };
    // A vector member: absent, or present and read (empty when it could not be).
    struct Vector {
        bool present = false;
        std::optional<engine::Vector3> value;
    };

    // sandBoxTime and sandBoxDay, for the field reader: their values, or an empty object or
    // list in place of a container.
    engine::Json clock = engine::Json::object();
    Vector playerPosition;
    Vector playerRebirthPoint;
    List<engine::Vector3> monsterPositions;
    List<std::string> monsterTypes;
    List<float> monsterHP;
    List<engine::Vector3> blockPositions;
    List<int> blockIDs;

    // Nullopt when `text` is not JSON or not an object.
    static std::optional<MapDataEntries> Read(std::string_view text);
};
