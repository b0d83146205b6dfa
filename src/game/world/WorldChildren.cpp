/*
 * Looks for one component on a single child and sets it up; a missing component means false and an
 * untouched child. True says only that the component was there, not that its setup was complete.
 */
#include "game/world/WorldChildren.hpp"

#include "engine/core/Log.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/MapManager.hpp"

namespace WorldChildren {

bool InitBlock(engine::GameObject* child, ItemService& items) {
    BaseBlock* block = child->GetComponent<BaseBlock>();
    if (!block) {
        return false;
    }
    child->SetName(ItemService::FixBlockObjectName(child->name()));
    // An item without a row leaves the block renamed but not initialised.
    if (const ItemConfig* config = items.GetItemConfig(block->itemID)) {
        block->Init(*config);
    }
    return true;
}

bool InitCreature(engine::GameObject* child, MapManager* map) {
    OrganismBase* creature = child->GetComponent<OrganismBase>();
    if (!creature) {
        return false;
    }
    engine::GameObject* root = nullptr;
    if (map) {
        root = child->name().find("Enemy") != std::string::npos ? map->monsterRoot.Get()
                                                                : map->neutralRoot.Get();
    }
    // Without a map or a root the creature stays under its present parent, and Init still runs.
    if (root) {
        child->SetParent(root, true);
    } else {
        engine::Log::Error("A structure's creature has no root to go to: " + child->name());
    }
    creature->Init();
    return true;
}

}  // namespace WorldChildren
