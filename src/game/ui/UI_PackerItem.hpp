// One cell of the backpack: it shows one inventory slot (icon and count) and is found by the
// backpack's drag code through its object's name, so the cell object itself must be the
// first thing a UI raycast hits over it (its icon and text let touches through).
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/data/ItemData.hpp"

class ItemService;

class UI_PackerItem : public engine::Component {
  public:
    // The cell's child index under its grid.
    int id = 0;
    // Shown only while the slot holds an item.
    engine::Ref<engine::GameObject> bgObject;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> countText;
    ItemData itemData;
    ItemService* itemService = nullptr;

    void Init(int cellId);
    void OnUpdate(const ItemData& data);

    void Fields(engine::FieldVisitor& v) override;
};
