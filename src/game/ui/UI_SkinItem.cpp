/*
 * Passes a tap on one skin button to the skin menu and shows the marks the menu decides on. Init
 * ties the item to its index and menu; afterwards the menu calls UpdateItem and ShowLooked.
 */
#include "game/ui/UI_SkinItem.hpp"

#include "engine/scene/Fields.hpp"
#include "game/ui/UI_SkinMenu.hpp"

void UI_SkinItem::Fields(engine::FieldVisitor& v) {
    v.Field("selectButton", selectButton);
    v.Field("lockGroup", lockGroup);
    v.Field("selectGroup", selectGroup);
    v.Field("lookedGroup", lookedGroup);
}

void UI_SkinItem::Init(int id, UI_SkinMenu* menu) {
    itemID = id;
    skinMenu = menu;
    // A repeated Init would otherwise leave two subscriptions.
    click_.Dispose();
    if (engine::Button* button = selectButton.Get()) {
        click_ = button->onClick.Subscribe([this](engine::Unit) { SelectSelf(); });
    }
}

void UI_SkinItem::UpdateItem(bool isSelect, bool isLock) {
    if (engine::GameObject* mark = selectGroup.Get()) {
        mark->SetActive(isSelect);
    }
    if (engine::GameObject* mark = lockGroup.Get()) {
        mark->SetActive(isLock);
    }
}

void UI_SkinItem::ShowLooked(bool looked) {
    if (engine::GameObject* frame = lookedGroup.Get()) {
        frame->SetActive(looked);
    }
}

void UI_SkinItem::SelectSelf() {
    if (UI_SkinMenu* menu = skinMenu.Get()) {
        // With false, tapping the skin already looked at does nothing.
        menu->UpdateMenuInfo(itemID, false);
    }
}
