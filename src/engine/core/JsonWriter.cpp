#include "engine/core/JsonWriter.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/Json.hpp"

namespace engine {

namespace {

// Below this every float is exact and whole floats print as their digits and ".0".
constexpr float kExactWhole = 16777216.0f;

}  // namespace

void JsonWriter::BeforeValue() {
    if (needsComma_) {
        out_ += ',';
    }
    needsComma_ = true;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    needsComma_ = false;
}

void JsonWriter::EndObject() {
    out_ += '}';
    needsComma_ = true;
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    needsComma_ = false;
}

void JsonWriter::EndArray() {
    out_ += ']';
    needsComma_ = true;
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    needsComma_ = false;
}

void JsonWriter::Int(long long value) {
    BeforeValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, res.ptr);
}

void JsonWriter::Float(float value) {
    if (std::fabs(value) < kExactWhole && std::trunc(value) == value) {
        // Block coordinates, nearly the whole of a world: no detour through decimal text.
        BeforeValue();
        if (std::signbit(value)) {
            out_ += '-';
        }
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long>(std::fabs(value)));
        out_.append(buf, res.ptr);
        out_ += ".0";
        return;
    }
    // The library's own printer: the few fractions of a record (player, creatures, clock) come
    // out exactly as it prints them.
    BeforeValue();
    out_ += Json(FloatToJsonNumber(value)).dump();
}

void JsonWriter::String(const std::string& value) {
    BeforeValue();
    out_ += Json(value).dump();
}

}  // namespace engine
