#include "game/world/BlockObject.hpp"

#include "engine/core/Log.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/MapManager.hpp"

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
        } else if (BaseBlock* block = child->GetComponent<BaseBlock>()) {
            child->SetName(ItemService::FixBlockObjectName(child->name()));
            if (const ItemConfig* config = itemService->GetItemConfig(block->itemID)) {
                block->Init(*config);
            }
        } else if (OrganismBase* creature = child->GetComponent<OrganismBase>()) {
            std::string name = child->name();
            if (size_t blank = name.find(' '); blank != std::string::npos) {
                name.resize(blank);
                child->SetName(name);
            }
            MapManager* map = mapManager.Get();
            engine::GameObject* root = nullptr;
            if (map) {
                root = name.find("Enemy") != std::string::npos ? map->monsterRoot.Get()
                                                               : map->neutralRoot.Get();
            }
            if (root) {
                child->SetParent(root, true);
            } else {
                engine::Log::Error("结构中的生物没有可去的根节点: " + name);
            }
            creature->Init();
        }
    }
}
