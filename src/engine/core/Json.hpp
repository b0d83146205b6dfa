// One JSON type for the whole engine: member order is kept as written, which stored records and
// scene documents rely on.
#pragma once

#include <charconv>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// A float as the double that prints as the float's shortest decimal (12.3, not
// 12.300000190734863), so stored numbers read the way they were written.
inline double FloatToJsonNumber(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    double out = 0.0;
    std::from_chars(buf, res.ptr, out);
    return out;
}

}  // namespace engine
