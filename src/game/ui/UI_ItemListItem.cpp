/*
 * Draws one item cell and reports clicks on it. Init gives the cell its index and services and
 * must run before the cell can show a selection or answer clicks. OnUpdate then redraws the whole
 * cell from the item data and the currently selected index. A click changes nothing in the cell
 * itself: it sends the index out as an event, and the highlight moves when OnUpdate next runs.
 */
#include "game/ui/UI_ItemListItem.hpp"

#include <string>

#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"

void UI_ItemListItem::Fields(engine::FieldVisitor& v) {
    v.Field("itemButton", itemButton);
    v.Field("frame", frame);
    v.Field("icon", icon);
    v.Field("countText", countText);
    v.Field("countBadge", countBadge);
    v.Field("isReplyClick", isReplyClick);
}

void UI_ItemListItem::Init(int index) {
    id = index;
    if (GameLanuncher* launcher = GameLanuncher::Ins()) {
        gameService = launcher->GetService<GameService>();
        itemService = launcher->GetService<ItemService>();
        userDataService = launcher->GetService<UserDataService>();
    }
    // Drops the earlier subscription first, so that a second Init does not make one click count
    // twice.
    click_.Dispose();
    if (engine::Button* button = itemButton.Get()) {
        click_ = button->onClick.Subscribe([this](const engine::Unit&) { OnClick(); });
    }
}

void UI_ItemListItem::OnUpdate(const ItemData& data) {
    itemData = data;
    bool empty = !data.HasData();
    if (engine::Image* image = icon.Get()) {
        image->sprite = empty || !itemService ? std::string() : itemService->GetBlockSprite(data);
        image->color = engine::Color{1.0f, 1.0f, 1.0f, empty ? 0.0f : 1.0f};
    }
    // A single item shows no number: a count of 1 hides the badge, a count of 2 shows "2".
    bool counted = !empty && data.count >= 2;
    if (engine::Text* text = countText.Get()) {
        text->SetText(counted ? std::to_string(data.count) : std::string());
    }
    if (engine::GameObject* badge = countBadge.Get()) {
        badge->SetActive(counted);
    }
    // Compared by index, not by content, so an empty cell can be the selected one too.
    bool selected = userDataService && userDataService->GetCurrentSelectID() == id;
    if (engine::GameObject* shown = frame.Get()) {
        shown->SetActive(selected);
    }
    // The frame lies behind the icon and beyond the cell; the chosen item also stands larger.
    if (engine::Image* image = icon.Get()) {
        // The scale is set in both cases, so a cell that loses the selection shrinks back to 1.
        float scale = selected ? kSelectedIconScale : 1.0f;
        image->gameObject()->SetLocalScale({scale, scale, 1.0f});
    }
}

void UI_ItemListItem::OnClick() {
    if (!isReplyClick) {
        return;
    }
    GlobalEvent::Ins()->ExecutionEvent<int>(eGlobalEvent::UI_GameProcessing_UpdateItem, id);
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::CheckPlayerWeapon);
    if (gameService && !gameService->isSandBox && userDataService) {
        SendGAEvent("level_made_" + SDKManager::GetGAIntString(userDataService->GetLevel()));
    }
}

void UI_ItemListItem::OnDestroy() {
    click_.Dispose();
}
