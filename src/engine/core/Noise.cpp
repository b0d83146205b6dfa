#include "engine/core/Noise.hpp"

#include <algorithm>

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

namespace engine {

float PerlinNoise(float x, float y) {
    // stb's noise lies in about [-1, 1]; a third coordinate of 0 gives the plane of 2D noise.
    float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
    return std::clamp(n * 0.5f + 0.5f, 0.0f, 1.0f);
}

}  // namespace engine
