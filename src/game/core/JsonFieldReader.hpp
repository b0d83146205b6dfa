// Reads the members of a stored record or a table row leniently. A missing member keeps the
// field's default; a member of the wrong type keeps it too, is logged with the record's name
// and counted, so the caller can tell a clean read from a mended one. A list element of the
// wrong type becomes the element's default, so positions in the list are kept. Never throws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Json.hpp"

class JsonFieldReader {
  public:
    JsonFieldReader(const engine::Json& object, std::string recordName);

    void Read(const char* name, bool& out);
    void Read(const char* name, int& out);
    void Read(const char* name, float& out);
    void Read(const char* name, std::string& out);
    void Read(const char* name, std::vector<int>& out);
    void Read(const char* name, std::vector<bool>& out);
    void Read(const char* name, std::vector<std::string>& out);

    // A list of records: `element` reads one array element into a default-made T and returns
    // false when the element was unusable (it then stays the default and is counted).
    template <class T>
    void ReadList(const char* name, std::vector<T>& out,
                  const std::function<bool(const engine::Json&, T&)>& element) {
        const engine::Json* member = Member(name);
        if (!member) {
            return;
        }
        if (!member->is_array()) {
            WrongType(name);
            return;
        }
        std::vector<T> list;
        for (const engine::Json& e : *member) {
            T value{};
            if (!element(e, value)) {
                WrongType(std::string(name) + "[" + std::to_string(list.size()) + "]");
                value = T{};
            }
            list.push_back(std::move(value));
        }
        out = std::move(list);
    }

    // The number of members (or elements) that had the wrong type, the record itself included.
    int errors() const { return errors_; }

    static bool As(const engine::Json& j, bool& out);
    static bool As(const engine::Json& j, int& out);
    static bool As(const engine::Json& j, float& out);
    static bool As(const engine::Json& j, std::string& out);

  private:
    const engine::Json* Member(const char* name) const;
    void WrongType(const std::string& what);
    template <class T>
    void ReadScalar(const char* name, T& out);
    template <class T>
    void ReadScalarList(const char* name, std::vector<T>& out);

    const engine::Json& object_;
    std::string recordName_;
    int errors_ = 0;
};

// The rows of a table asset: one object whose member `configs` holds the array of rows.
// Null (logged) when the text is not such an object.
const engine::Json* TableRows(const engine::Json& document, const std::string& tableName);

// A table asset as a record: its rows in file order, each read by `Row::FromJson`. A text that
// is not such a table gives no rows (logged with `tableName`, the asset's key).
template <class Row>
struct ConfigArray {
    std::vector<Row> configs;

    static ConfigArray FromJson(const engine::Json& document, const std::string& tableName) {
        ConfigArray table;
        if (const engine::Json* rows = TableRows(document, tableName)) {
            for (const engine::Json& row : *rows) {
                table.configs.push_back(Row::FromJson(row));
            }
        }
        return table;
    }
};
