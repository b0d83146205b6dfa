// The libFuzzer driver of one target; BLOCKFIELD_FUZZ_TARGET names its entry (fuzz::SaveRecord,
// ...), set per executable by CMake.
#include "fuzz/FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return BLOCKFIELD_FUZZ_TARGET(data, size);
}
