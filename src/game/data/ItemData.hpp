// One inventory slot, copied by value: an item id (-1 for an empty slot) and how many of it
// the slot holds (0 when empty). Stored as {"id", "count"}.
#pragma once

#include "engine/core/Json.hpp"

struct ItemData {
    int id = -1;
    int count = 0;

    bool HasData() const { return id >= 0; }
    void SetDataEmpty() {
        id = -1;
        count = 0;
    }
    bool operator==(const ItemData&) const = default;

    engine::Json ToJson() const { return engine::Json{{"id", id}, {"count", count}}; }
    // False when `j` is not an object or a member has the wrong type; a negative id reads as
    // an empty slot.
    static bool FromJson(const engine::Json& j, ItemData& out);
};
