/*
 * Fills one formula row from a recipe: Init fetches the item service and calls OnUpdate, which can
 * then be called again with another recipe. The row keeps no copy of the recipe, so each change
 * has to be passed in.
 */
#include "game/ui/UI_CompositeViewItem.hpp"

#include <string>

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/data/ItemService.hpp"

void UI_CompositeViewItem::Fields(engine::FieldVisitor& v) {
    v.Field("resultIcon", resultIcon);
    v.Field("resultCountText", resultCountText);
    v.Field("formulaText", formulaText);
    v.Field("costIcon", costIcon);
}

void UI_CompositeViewItem::Init(const ItemCompositeConfig& compositeConfig) {
    itemService = GameLanuncher::Ins()->GetService<ItemService>();
    OnUpdate(compositeConfig);
}

void UI_CompositeViewItem::OnUpdate(const ItemCompositeConfig& compositeConfig) {
    if (engine::Image* image = resultIcon.Get(); image && itemService) {
        image->sprite = itemService->GetBlockSprite(ItemData{compositeConfig.ResultID, 1});
    }
    if (engine::Text* text = resultCountText.Get()) {
        text->SetText("x" + std::to_string(compositeConfig.ResultCount));
    }
    if (engine::Text* text = formulaText.Get()) {
        // The run of blanks leaves room for the cost icon; changing their number shifts the count
        // against it. A NeedCount of 3 reads "=    x3".
        text->SetText("=    x" + std::to_string(compositeConfig.NeedCount));
    }
    if (engine::Image* image = costIcon.Get(); image && itemService) {
        image->sprite = itemService->GetBlockSprite(ItemData{compositeConfig.NeedItemID, 1});
    }
}
