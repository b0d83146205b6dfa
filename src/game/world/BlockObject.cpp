/*
 * Walks the direct children of a copied structure once and hands each to the code that starts it:
 * items to BaseItem::Init, the rest to WorldChildren. The item service is looked up first; without
 * it the pass does not run and the children stay as they were copied.
 */
#include "game/world/BlockObject.hpp"

#include "game/core/GameLanuncher.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/WorldChildren.hpp"

void BlockObject::Init() {
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        itemService = launcher->GetService<ItemService>();
        mapManager = launcher->GetManager<MapManager>();
    }
    if (!itemService) {
        return;
    }
    engine::GameObject* self = gameObject();
    // Backwards, because creatures leave the structure during the pass.
    for (size_t i = self->childCount(); i-- > 0;) {
        engine::GameObject* child = self->GetChild(i);
        if (BaseItem* item = child->GetComponent<BaseItem>()) {
            child->SetName(std::string(ToString(ePoolType::BaseItem)));
            if (const ItemConfig* config = itemService->GetItemConfig(item->itemID)) {
                item->Init(*config);
            }
            continue;
        }
        // Only a child that InitBlock turns down and that has an OrganismBase goes on to the
        // creature steps.
        if (WorldChildren::InitBlock(child, *itemService) || !child->GetComponent<OrganismBase>()) {
            continue;
        }
        // Copies of a template carry a numbering suffix after a blank.
        std::string name = child->name();
        // "Name (2)" becomes "Name"; a name without a blank is kept.
        if (size_t blank = name.find(' '); blank != std::string::npos) {
            child->SetName(name.substr(0, blank));
        }
        WorldChildren::InitCreature(child, mapManager.Get());
    }
}
