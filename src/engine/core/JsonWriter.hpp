// JSON text written straight into a string, the same text the engine's JSON dump gives for the
// same value (no spaces; floats through FloatToJsonNumber), for records too big to build as a
// tree first: a tree of a wide world's blocks costs a million small allocations to make and
// free again. The caller writes a well-formed value; the writer only places the commas.
//
// A world's text is millions of small pieces, so the pieces are copied into room made ahead
// (the string is grown in large steps and cut to what was written at the end), and the small
// steps are inline.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

class JsonWriter {
  public:
    void Reserve(size_t bytes) {
        if (bytes > out_.size()) {
            out_.resize(bytes);
        }
    }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // A member's name; plain names only (letters, digits, '_'), which need no escaping.
    void Key(std::string_view name) {
        char* at = Room(name.size() + 4);
        if (needsComma_) {
            *at++ = ',';
        }
        *at++ = '"';
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        *at++ = '"';
        *at++ = ':';
        Wrote(at);
        needsComma_ = false;
    }
    void Int(long long value);
    // As FloatToJsonNumber(value) prints: 20.0, 12.3, -0.0, null for infinities and NaN.
    void Float(float value);
    void String(const std::string& value);

    std::string Take() {
        out_.resize(used_);
        used_ = 0;
        return std::move(out_);
    }

  private:
    // At least `bytes` writable characters at the end of what was written.
    char* Room(size_t bytes) {
        if (out_.size() - used_ < bytes) {
            out_.resize(std::max(2 * out_.size(), used_ + bytes + 256));
        }
        return out_.data() + used_;
    }
    void Wrote(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }
    // Room for `bytes` more characters after the comma a value may need.
    char* BeforeValue(size_t bytes) {
        char* at = Room(bytes + 1);
        if (needsComma_) {
            *at++ = ',';
        }
        needsComma_ = true;
        return at;
    }
    void Open(char bracket) {
        char* at = BeforeValue(1);
        *at++ = bracket;
        Wrote(at);
        needsComma_ = false;
    }
    void Close(char bracket) {
        char* at = Room(1);
        *at++ = bracket;
        Wrote(at);
        needsComma_ = true;
    }
    void Append(std::string_view piece);

    std::string out_;
    size_t used_ = 0;
    bool needsComma_ = false;
};

}  // namespace engine
