/*
 * Reads one stored inventory slot into a local copy and hands it over once the members present
 * have converted, so a failed read leaves the caller's slot untouched.
 */
#include "game/data/ItemData.hpp"

#include "game/core/JsonFieldReader.hpp"

bool ItemData::FromJson(const engine::Json& j, ItemData& out) {
    if (!j.is_object()) {
        return false;
    }
    ItemData slot;
    bool ok = true;
    if (auto it = j.find("id"); it != j.end()) {
        ok = JsonFieldReader::As(*it, slot.id) && ok;
    }
    if (auto it = j.find("count"); it != j.end()) {
        ok = JsonFieldReader::As(*it, slot.count) && ok;
    }
    if (!ok) {
        return false;
    }
    // Clears a stray count too: id -5 with count 3 becomes -1 and 0, equal to any other empty
    // slot.
    if (!slot.HasData()) {
        slot.SetDataEmpty();
    }
    out = slot;
    return true;
}
