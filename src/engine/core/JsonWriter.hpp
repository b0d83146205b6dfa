// JSON text written straight into a string, the same text the engine's JSON dump gives for the
// same value (no spaces; floats through FloatToJsonNumber), for records too big to build as a
// tree first: a tree of a wide world's blocks costs a million small allocations to make and
// free again. The caller writes a well-formed value; the writer only places the commas.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class JsonWriter {
  public:
    void Reserve(size_t bytes) { out_.reserve(bytes); }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // A member's name; plain names only (letters, digits, '_'), which need no escaping.
    void Key(std::string_view name);
    void Int(long long value);
    // As FloatToJsonNumber(value) prints: 20.0, 12.3, -0.0, null for infinities and NaN.
    void Float(float value);
    void String(const std::string& value);

    const std::string& text() const { return out_; }
    std::string Take() { return std::move(out_); }

  private:
    void BeforeValue();

    std::string out_;
    bool needsComma_ = false;
};

}  // namespace engine
