// The one random generator of a run. Seeded at start so that a headless run replays exactly.
// Integer draws are uniform over the half-open range [min, max); float draws over [min, max].
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void InitState(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]

  private:
    static std::mt19937_64& Generator();
};

}  // namespace engine
