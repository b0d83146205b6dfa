// One JSON type for the whole engine: member order is kept as written, which stored records and
// scene documents rely on.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/FloatText.hpp"

namespace engine {

using Json = nlohmann::ordered_json;

// A float as the double that prints as the float's shortest decimal (12.3, not
// 12.300000190734863), so stored numbers read the way they were written.
inline double FloatToJsonNumber(float value) {
    double out = 0.0;
    ParseDouble(ShortestFloatText(value), out);
    return out;
}

}  // namespace engine
