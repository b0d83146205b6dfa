/*
 * Draws one inventory slot and keeps a copy of its data for the drag code to read.
 */
#include "game/ui/UI_PackerItem.hpp"

#include <string>

#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/data/ItemService.hpp"

void UI_PackerItem::Fields(engine::FieldVisitor& v) {
    v.Field("bgObject", bgObject);
    v.Field("icon", icon);
    v.Field("countText", countText);
}

void UI_PackerItem::Init(int cellId) {
    id = cellId;
    itemService = GameLanuncher::Ins()->GetService<ItemService>();
}

void UI_PackerItem::OnUpdate(const ItemData& data) {
    // Stored before the empty check, so that an emptied cell no longer reports its old item to a
    // drag.
    itemData = data;
    if (engine::GameObject* bg = bgObject.Get()) {
        bg->SetActive(data.HasData());
    }
    // Icon and text keep their last content here; only bgObject is switched off.
    if (!data.HasData()) {
        return;
    }
    if (engine::Image* image = icon.Get(); image && itemService) {
        image->sprite = itemService->GetBlockSprite(data);
    }
    if (engine::Text* text = countText.Get()) {
        // A single item shows no number: count 1 gives an empty text, count 2 gives "2".
        text->SetText(data.count < 2 ? std::string() : std::to_string(data.count));
    }
}
