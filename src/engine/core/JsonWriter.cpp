#include "engine/core/JsonWriter.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/Json.hpp"

namespace engine {

namespace {

// Below this every float is exact and whole floats print as their digits and ".0".
constexpr float kExactWhole = 16777216.0f;
// A long long's digits and sign.
constexpr size_t kIntChars = 20;

}  // namespace

void JsonWriter::Append(std::string_view piece) {
    char* at = BeforeValue(piece.size());
    std::memcpy(at, piece.data(), piece.size());
    Wrote(at + piece.size());
}

void JsonWriter::Int(long long value) {
    char* at = BeforeValue(kIntChars);
    Wrote(std::to_chars(at, at + kIntChars, value).ptr);
}

void JsonWriter::Float(float value) {
    if (std::fabs(value) < kExactWhole && std::trunc(value) == value) {
        // Block coordinates, nearly the whole of a world: no detour through decimal text.
        char* at = BeforeValue(kIntChars + 2);
        if (std::signbit(value)) {
            *at++ = '-';
        }
        at = std::to_chars(at, at + kIntChars, static_cast<long>(std::fabs(value))).ptr;
        *at++ = '.';
        *at++ = '0';
        Wrote(at);
        return;
    }
    // The library's own printer: the few fractions of a record (player, creatures, clock) come
    // out exactly as it prints them.
    Append(Json(FloatToJsonNumber(value)).dump());
}

void JsonWriter::String(const std::string& value) {
    Append(Json(value).dump());
}

}  // namespace engine
