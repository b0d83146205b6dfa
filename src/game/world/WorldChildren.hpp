// Brings the parts of a copied level map or structure to life: a block takes its item's row,
// a creature moves to the root of its kind. Shared by the map manager and by structures.
#pragma once

#include "engine/scene/GameObject.hpp"

class ItemService;
class MapManager;

namespace WorldChildren {

// A child carrying a block: renamed to its pool kind and initialised with the row of its item.
// False when the child carries no block.
bool InitBlock(engine::GameObject* child, ItemService& items);

// A child carrying a creature: moved under the monster root when its name contains "Enemy",
// else under the neutral root, and initialised. False when the child carries no creature.
bool InitCreature(engine::GameObject* child, MapManager* map);

}  // namespace WorldChildren
