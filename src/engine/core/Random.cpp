/*
 * Draws numbers from one generator shared by the whole process, which InitState restarts from a
 * seed. Both Range overloads and Value advance it, so adding or removing a draw shifts the results
 * of later ones.
 */
#include "engine/core/Random.hpp"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 generator(0x5eed);
    return generator;
}

void Random::InitState(uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range returns its lower bound without drawing, so the sequence does not advance.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // This distribution includes both bounds, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) {
        return minInclusive;
    }
    // uniform_real_distribution is half-open; nudging the bound makes max reachable.
    std::uniform_real_distribution<float> dist(minInclusive,
                                               std::nextafter(maxInclusive, maxInclusive + 1.0f));
    float v = dist(Generator());
    return v > maxInclusive ? maxInclusive : v;
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
