/*
 * Converts floats to decimal text and back by one of two routes chosen at compile time: the
 * library's to_chars and from_chars, or snprintf with strtof and strtod. On both routes ParseWhole
 * writes `out` only once the whole text has been consumed.
 */
#include "engine/core/FloatText.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

#if defined(__cpp_lib_to_chars)

std::string ShortestFloatText(float value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating null, so the end has to come from res.ptr.
    return std::string(buf, res.ptr);
}

namespace {
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    T value{};
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "1.5x" reads as 1.5 but stops at the x, while "1e99" as a float is
    // consumed whole and reports out of range.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
        return false;
    }
    out = value;
    return true;
}
}  // namespace

bool ParseFloat(std::string_view text, float& out) {
    return ParseWhole(text, out);
}
bool ParseDouble(std::string_view text, double& out) {
    return ParseWhole(text, out);
}

#else

std::string ShortestFloatText(float value) {
    // The fewest significant digits that read back as the same float; nine always do.
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        // 0.1f stops at one digit. NaN equals nothing, itself included, so it runs through all
        // nine and its text is still in `buf`.
        if (std::strtof(buf, nullptr) == value) {
            break;
        }
    }
    return buf;
}

namespace {
// strtod accepts more than from_chars does; what it would take beyond that is refused first.
bool FromCharsWouldRead(std::string_view text) {
    if (text.empty() || text.front() == '+' || text.size() > 64) {
        return false;
    }
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 'x' || c == 'X') {
            return false;
        }
    }
    return true;
}

template <class T, class Convert>
bool ParseWhole(std::string_view text, T& out, Convert convert) {
    if (!FromCharsWouldRead(text)) {
        return false;
    }
    // The C functions need a terminating null, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    T value = convert(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) {
        return false;
    }
    out = value;
    return true;
}
}  // namespace

bool ParseFloat(std::string_view text, float& out) {
    return ParseWhole(text, out, [](const char* s, char** end) { return std::strtof(s, end); });
}
bool ParseDouble(std::string_view text, double& out) {
    return ParseWhole(text, out, [](const char* s, char** end) { return std::strtod(s, end); });
}

#endif

}  // namespace engine
