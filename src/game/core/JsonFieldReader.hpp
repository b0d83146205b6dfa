// The game's tables through the engine's checked reader: a table asset is one object whose
// member `configs` holds the array of rows, each row read by its `FromJson(row, where)`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/JsonFieldReader.hpp"

using engine::JsonFieldReader;

// The rows of a table asset; null (logged with `source`, the asset's file) when the text is not
// such an object.
const engine::Json* TableRows(const engine::Json& document, const std::string& source);

// A table asset as a record: its rows in file order. A bad row member is logged as
// "<source> configs[i].<member>"; a text that is not such a table gives no rows.
template <class Row>
struct ConfigArray {
    std::vector<Row> configs;

    static ConfigArray FromJson(const engine::Json& document, const std::string& source) {
        ConfigArray table;
        if (const engine::Json* rows = TableRows(document, source)) {
            table.configs.reserve(rows->size());
            for (const engine::Json& row : *rows) {
                table.configs.push_back(Row::FromJson(
                    row, source + " configs[" + std::to_string(table.configs.size()) + "]"));
            }
        }
        return table;
    }
};
