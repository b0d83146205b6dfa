/*
 * Finds the row array inside a table document; the result points into `document` and must not
 * outlive it.
 */
#include "game/core/JsonFieldReader.hpp"

#include "engine/core/Log.hpp"

const engine::Json* TableRows(const engine::Json& document, const std::string& source) {
    if (document.is_object()) {
        auto it = document.find("configs");
        if (it != document.end() && it->is_array()) {
            return &*it;
        }
    }
    engine::Log::Error("Table malformed: " + source);
    return nullptr;
}
