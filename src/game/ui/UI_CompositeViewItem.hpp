// One recipe's formula in the backpack: the result with its count, "=", the ingredient's icon
// and how many of it are needed. The row is made once per recipe and re-bound whenever the
// list of recipes shown changes.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/data/ItemConfig.hpp"

class ItemService;

class UI_CompositeViewItem : public engine::Component {
  public:
    engine::Ref<engine::Image> resultIcon;
    engine::Ref<engine::Text> resultCountText;
    engine::Ref<engine::Text> formulaText;
    // Sits in the blanks of the formula text, between "=" and the count.
    engine::Ref<engine::Image> costIcon;
    ItemService* itemService = nullptr;

    void Init(const ItemCompositeConfig& compositeConfig);
    void OnUpdate(const ItemCompositeConfig& compositeConfig);

    void Fields(engine::FieldVisitor& v) override;
};
