// Short-lived effects of play that show what just happened: a broken block bursts into small
// pieces of its own picture (so they carry the block's colours), a picked-up item pops in a
// puff of sparks. One particle system per picture lives under a scene object made on first
// use; the particles live in world space, so one system serves every burst of its picture.
#pragma once

#include <string>

#include "engine/core/Math.hpp"

namespace engine {
class ParticleSystem;
}
struct BurstLook;

class WorldEffects {
  public:
    static constexpr const char* kRootName = "WorldEffects";

    // Pieces of `sprite` thrown out of a block's cell.
    static void BlockPieces(const std::string& sprite, engine::Vector3 at);
    // The pop of an item taken into the inventory; gold sparkles gold.
    static void PickUpPop(engine::Vector3 at, bool gold);

  private:
    static engine::ParticleSystem* SystemFor(const std::string& key);
    static void Burst(const std::string& key, const std::string& sprite, const BurstLook& look,
                      engine::Vector3 at);
};
