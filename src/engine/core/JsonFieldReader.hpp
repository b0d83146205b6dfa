// The one checked path by which numbers, flags and texts come out of JSON: stored records,
// table rows, settings files and scene documents all read through it. A number is taken only
// when it fits the field: an int within int, a float finite and no larger than kFloatLimit, so
// an overflowing or infinite value never reaches the physics or the renderer.
//
// The reader is lenient: a missing member keeps the field's default; a member of the wrong type
// keeps it too; a member out of a field's range is clamped into it. Each such case is logged
// with `where` (the file or record) and the member's name, and counted, so the caller can tell
// a clean read from a mended one. A list element of the wrong type becomes the element's
// default, so positions in the list are kept. Never throws.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.hpp"

namespace engine {

class JsonFieldReader {
  public:
    // No coordinate, size, speed or time of the world comes near this; Box2D itself is only
    // sound for worlds of about this size.
    static constexpr float kFloatLimit = 1.0e5f;

    JsonFieldReader(const Json& object, std::string where);

    void Read(const char* name, bool& out);
    void Read(const char* name, int& out);
    void Read(const char* name, float& out);
    void Read(const char* name, std::string& out);
    void Read(const char* name, std::vector<int>& out);
    void Read(const char* name, std::vector<float>& out);
    void Read(const char* name, std::vector<bool>& out);
    void Read(const char* name, std::vector<std::string>& out);

    // As Read, then a value outside [low, high] is clamped into it (logged and counted).
    void ReadInRange(const char* name, int& out, int low, int high);
    void ReadInRange(const char* name, float& out, float low, float high);

    // A list of records: `element` reads one array element into a default-made T and returns
    // false when the element was unusable (it then stays the default and is counted).
    template <class T>
    void ReadList(const char* name, std::vector<T>& out,
                  const std::function<bool(const Json&, T&)>& element) {
        const Json* member = Member(name);
        if (!member) {
            return;
        }
        if (!member->is_array()) {
            WrongType(name);
            return;
        }
        std::vector<T> list;
        list.reserve(member->size());
        for (const Json& e : *member) {
            T value{};
            if (!element(e, value)) {
                WrongType(std::string(name) + "[" + std::to_string(list.size()) + "]");
                value = T{};
            }
            list.push_back(std::move(value));
        }
        out = std::move(list);
    }

    // Logs and counts a repair the caller made after reading (an unknown id, a duplicate).
    void Repaired(const std::string& what);

    // The number of members (or elements) that were of the wrong type, out of range or
    // repaired, the record itself included.
    int errors() const { return errors_; }
    const std::string& where() const { return where_; }

    static bool As(const Json& j, bool& out);
    static bool As(const Json& j, int& out);
    static bool As(const Json& j, float& out);
    static bool As(const Json& j, std::string& out);

  private:
    const Json* Member(const char* name) const;
    void WrongType(const std::string& what);
    template <class T>
    void ReadScalar(const char* name, T& out);
    template <class T>
    void ReadScalarList(const char* name, std::vector<T>& out);
    template <class T>
    void Clamp(const char* name, T& out, T low, T high);

    const Json& object_;
    std::string where_;
    int errors_ = 0;
};

// Parses a stored record, keeping only the members named in `names` (at any depth). The
// engine's JSON keeps member order, which makes every new member cost a look through the ones
// before it; leaving unknown members out keeps a record stuffed with them linear to read.
// Discarded (is_discarded) when the text is not JSON.
Json ParseRecordText(std::string_view text, std::initializer_list<std::string_view> names);

}  // namespace engine
