// Where the solid ground of a world lies, read from its blocks as they stand (not from the noise
// that made them), so a column the player has dug or built on answers as it stands now: from
// the blocks in the scene (a level), or from a sandbox world's block store, which holds every
// block whether it is in the scene or not. Solid means an active block whose item collides:
// tree wood and leaves let a player through and do not count. Blocks sit on whole units; a
// block at (x, y) fills the cell x +- 0.5, y +- 0.5.
#pragma once

#include <functional>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/world/BlockStore.hpp"

namespace WorldSurface {

// The point a player stands on in the column of `x` (rounded to its cell): the cell over the
// column's highest solid block of the world under `mapRoot`. A column without solid blocks
// gives the cell at height 0.
engine::Vector3 SurfacePoint(const engine::GameObject* mapRoot, float x);

// Whether a solid block of the world under `mapRoot` overlaps the open box from `min` to `max`
// (touching along an edge is not overlapping).
bool SolidBlockOverlaps(const engine::GameObject* mapRoot, engine::Vector2 min,
                        engine::Vector2 max);

// The same two questions of a block store; `solid` tells which item ids are solid.
using SolidItem = std::function<bool(int itemID)>;
engine::Vector3 SurfacePoint(const BlockStore& store, const SolidItem& solid, float x);
bool SolidBlockOverlaps(const BlockStore& store, const SolidItem& solid, engine::Vector2 min,
                        engine::Vector2 max);

}  // namespace WorldSurface
