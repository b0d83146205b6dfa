#include "engine/core/JsonFieldReader.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_set>

#include "engine/core/Log.hpp"

namespace engine {

// Only a reference to `object` is kept, so it must outlive the reader. A record that is no object
// counts as one error, and its members then all read as missing.
JsonFieldReader::JsonFieldReader(const Json& object, std::string where)
    : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) {
        WrongType("");
    }
}

// Null means absent, which callers take as "keep the default" without counting an error. A member
// holding JSON null is found, and so fails its type check.
const Json* JsonFieldReader::Member(const char* name) const {
    if (!object_.is_object()) {
        return nullptr;
    }
    auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
}

void JsonFieldReader::WrongType(const std::string& what) {
    ++errors_;
    Log::Error("Field of the wrong type: " + where_ + (what.empty() ? "" : "." + what));
}

void JsonFieldReader::Repaired(const std::string& what) {
    ++errors_;
    Log::Error("Field repaired: " + where_ + "." + what);
}

bool JsonFieldReader::As(const Json& j, bool& out) {
    if (!j.is_boolean()) {
        return false;
    }
    out = j.get<bool>();
    return true;
}

// Takes integers only: 5 passes, but 5.0 is held as a floating-point number and fails.
bool JsonFieldReader::As(const Json& j, int& out) {
    // Unsigned numbers also answer true to is_number_integer, so they go first; a huge one read as
    // int64_t could turn negative and slip past the range check.
    if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool JsonFieldReader::As(const Json& j, float& out) {
    if (!j.is_number()) {
        return false;
    }
    // Checked as a double: a value beyond float's range must not be narrowed at all.
    double v = j.get<double>();
    // The limit itself passes: 100000 is taken, 100001 is refused.
    if (!std::isfinite(v) || std::fabs(v) > kFloatLimit) {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool JsonFieldReader::As(const Json& j, std::string& out) {
    if (!j.is_string()) {
        return false;
    }
    out = j.get<std::string>();
    return true;
}

template <class T>
void JsonFieldReader::ReadScalar(const char* name, T& out) {
    const Json* member = Member(name);
    if (member && !As(*member, out)) {
        WrongType(name);
    }
}

template <class T>
void JsonFieldReader::ReadScalarList(const char* name, std::vector<T>& out) {
    ReadList<T>(name, out, [](const Json& e, T& value) { return As(e, value); });
}

template <class T>
void JsonFieldReader::Clamp(const char* name, T& out, T low, T high) {
    // std::clamp needs `low` to be no greater than `high`. With a range of 0 to 10, 12 becomes 10
    // and the log shows "12 -> 10" after the name.
    T clamped = std::clamp(out, low, high);
    if (clamped != out) {
        std::ostringstream what;
        what << name << " " << out << " -> " << clamped;
        Repaired(what.str());
        out = clamped;
    }
}

void JsonFieldReader::Read(const char* name, bool& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, int& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, float& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, std::string& out) {
    ReadScalar(name, out);
}
void JsonFieldReader::Read(const char* name, std::vector<int>& out) {
    ReadScalarList(name, out);
}
void JsonFieldReader::Read(const char* name, std::vector<float>& out) {
    ReadScalarList(name, out);
}
void JsonFieldReader::Read(const char* name, std::vector<std::string>& out) {
    ReadScalarList(name, out);
}

void JsonFieldReader::Read(const char* name, std::vector<bool>& out) {
    // vector<bool> has no addressable elements, so it goes through a plain list.
    std::vector<char> flags(out.begin(), out.end());
    ReadList<char>(name, flags, [](const Json& e, char& value) {
        bool b = false;
        if (!As(e, b)) {
            return false;
        }
        value = b;
        return true;
    });
    // This runs even when the member was missing or no array; `flags` then still holds what `out`
    // came in with.
    out.assign(flags.begin(), flags.end());
}

void JsonFieldReader::ReadInRange(const char* name, int& out, int low, int high) {
    ReadScalar(name, out);
    // The clamp also runs when nothing was read, so a default outside the range is repaired and
    // counted too.
    Clamp(name, out, low, high);
}

void JsonFieldReader::ReadInRange(const char* name, float& out, float low, float high) {
    ReadScalar(name, out);
    Clamp(name, out, low, high);
}

namespace {

// Stored records are a few levels deep; anything deeper is not a record of the game's, and
// copying it level by level must not run off the end of the stack.
constexpr int kMaxRecordDepth = 32;

Json KnownMembers(const nlohmann::json& j, const std::unordered_set<std::string_view>& known,
                  int depth) {
    if (depth > kMaxRecordDepth) {
        return nullptr;
    }
    if (j.is_object()) {
        Json out = Json::object();
        for (const auto& [key, value] : j.items()) {
            if (known.contains(key)) {
                out[key] = KnownMembers(value, known, depth + 1);
            }
        }
        return out;
    }
    if (j.is_array()) {
        Json out = Json::array();
        out.get_ref<Json::array_t&>().reserve(j.size());
        for (const nlohmann::json& e : j) {
            out.push_back(KnownMembers(e, known, depth + 1));
        }
        return out;
    }
    return Json(j);
}

}  // namespace

Json ParseRecordText(std::string_view text, std::initializer_list<std::string_view> names) {
    // Parsed first into the sorted JSON, whose objects take a member in logarithmic time, then
    // copied with only the known members. (A parse callback would not do: it looks through a
    // whole list after each element, which makes a long list quadratic.)
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        return Json(Json::value_t::discarded);
    }
    return KnownMembers(parsed, std::unordered_set<std::string_view>(names), 0);
}

}  // namespace engine
