// One cell of an item bar, shared by the HUD's bar and the backpack's. It shows the inventory
// slot it is given (the block's sprite, the count from two up) and the selection frame when it
// is the selected cell. A click selects the cell through the bus, so whichever bar owns the
// selection redraws itself and the player checks its weapon; cells whose `isReplyClick` is off
// show their slot but ignore clicks.
#pragma once

#include "engine/rx/Disposable.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/data/ItemData.hpp"

class GameService;
class ItemService;
class UserDataService;

class UI_ItemListItem : public engine::Component {
  public:
    static constexpr float kSelectedIconScale = 1.2f;

    // The cell's index in its bar.
    int id = 0;
    engine::Ref<engine::Button> itemButton;
    engine::Ref<engine::GameObject> frame;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> countText;
    // The dark badge behind the count, so it reads over any item; shown with the count.
    engine::Ref<engine::GameObject> countBadge;
    bool isReplyClick = true;
    ItemData itemData;
    GameService* gameService = nullptr;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;

    void Init(int id);
    void OnUpdate(const ItemData& data);
    void OnClick();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::Disposable click_;
};
