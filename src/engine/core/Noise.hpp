// Smooth two-dimensional Perlin noise for terrain and other procedural shapes.
#pragma once

namespace engine {

// Perlin noise at (x, y), from 0 to 1 (0.5 on whole-number points). The same point always
// gives the same value; neighbouring points give close values.
float PerlinNoise(float x, float y);

}  // namespace engine
