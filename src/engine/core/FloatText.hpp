// Floats to and from decimal text, the way stored records and scripts write them: the shortest
// decimal that reads back as the same float, and a whole word read as a number or not at all.
// The standard library's floating-point to_chars/from_chars do this where the toolchain has
// them; the web toolchain's library (libc++ 14) has not, and there the C library does the job.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// "12.3" for 12.3f, never "12.300000190734863".
std::string ShortestFloatText(float value);
// The whole of `text` as a number: no blanks, no sign "+", no hexadecimal; otherwise false, and
// `out` keeps its value.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

}  // namespace engine
