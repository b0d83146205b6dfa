// The backpack: the current mode's 21 inventory slots as the item bar (slots 0 to 6) and the
// backpack proper (the slots after them), the crafting recipes, and in a sandbox game the
// buttons of the gift boxes still to be had. Dragging an item from one cell onto another swaps
// the two slots; without a pointer, the focus takes an item from one cell to another. Recipe rows
// are made once, one view row and one craft row per recipe of the table, and are only re-bound and
// shown or hidden afterwards: away from a workbench only the recipes made by hand are listed, and a
// level game hides the sandbox-only ones.
#pragma once

#include <vector>

#include "engine/rx/Disposable.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "game/data/ItemConfig.hpp"
#include "game/ui/UIBase.hpp"
#include "game/ui/UI_CompositeItem.hpp"
#include "game/ui/UI_CompositeViewItem.hpp"
#include "game/ui/UI_ItemListItem.hpp"
#include "game/ui/UI_PackerItem.hpp"

class GameService;
class ItemService;
class PlayerManager;
class UserDataService;

class UI_Packer : public UIBase {
  public:
    // Item-bar slots at the head of the slot list: backpack cell k shows slot k + rowCount.
    int rowCount = 7;
    engine::Ref<engine::GridLayoutGroup> pakcerItemRoot;
    engine::Ref<engine::GridLayoutGroup> listItemRoot;
    engine::Ref<engine::GameObject> compositeViewRoot;
    engine::Ref<engine::GameObject> compositeItemRoot;
    // The scroll area over both row lists; its content is cut to the rows shown.
    engine::Ref<engine::ScrollRect> compositeScroll;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> gift_0_Button;
    engine::Ref<engine::Button> gift_1_Button;
    // Follows the finger during a drag; it must let touches through.
    engine::Ref<engine::Image> touchItemIcon;
    engine::Ref<engine::GameObject> compositeViewItemTemplate;
    engine::Ref<engine::GameObject> compositeItemTemplate;

    std::vector<engine::Ref<UI_PackerItem>> packerItems;
    // The bar cells; they are backpack cells on objects named "ItemListItem...".
    std::vector<engine::Ref<UI_ItemListItem>> itemList;
    std::vector<engine::Ref<UI_CompositeViewItem>> compositeViewItems;
    std::vector<engine::Ref<UI_CompositeItem>> compositeItems;
    std::vector<ItemCompositeConfig> tempCompositeConfig;

    engine::Vector3 touchItemIconIdlePosition{0.0f, 5000.0f, 0.0f};
    int selectItemDataIndex = 0;
    int replaceItemDataIndex = 0;
    engine::Ref<engine::RectTransform> canvasRtm;
    bool isTouchItemDown = false;
    engine::Vector2 touchIconPosition{};

    GameService* gameService = nullptr;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;
    PlayerManager* playerManager = nullptr;

    void Init() override;
    void OnOpen() override;
    void OnClose() override;

    void UpdateItems();
    void UpdateGiftButtonState();
    void CloseSelf();
    void Gift_0_OnClick() { OpenGiftMenu(0); }
    void Gift_1_OnClick() { OpenGiftMenu(1); }
    void OpenGiftMenu(int giftType);
    void OnUpdate();

    // The first touch has just gone down over the interface.
    bool IsTouchDown() const;
    bool isTouchUp() const;
    // The first touch's position in screen pixels, or in canvas units with `fix`.
    engine::Vector2 GetTouchPosition(bool fix) const;
    // The topmost UI object under a screen point, or null.
    static engine::GameObject* FirstHit(engine::Vector2 screenPoint);

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    // The cell behind a hit object and the slot it shows, by the object's name; null if none.
    // The slot shown by the cell `hit`, and what it holds; false when `hit` is no cell.
    bool CellAt(engine::GameObject* hit, int& slot, ItemData& held) const;
    void BeginDrag(engine::GameObject* hit);
    void Drop();
    void SwapSlots(int from, int to);
    // Keys and pads move items without a drag: Return (or A) on the focused cell takes its item,
    // Return on another cell swaps the two, on the same cell puts it back.
    void FocusMoveStep();
    void ParkTouchIcon();
    void FitRecipeList(int shownRows);
    // Shortens the board (and the recipe list with it) by the gift row while no gift button
    // shows, as in level mode.
    void FitBoardToGifts(bool giftsShown);
    // On opening, scrolls the recipe list so the first recipe that can be made now is in view
    // (the list keeps the table's order; a hungry player at a workbench finds the roast at once).
    void ShowFirstCraftable();

    // Lives as long as the window: it closes itself whenever the game stops running.
    engine::CompositeDisposable lifetime_;
    engine::CompositeDisposable buttons_;
    // The slot whose item the focus carries, or -1.
    int focusHeldSlot_ = -1;
    // The board's and the recipe list's heights in the layout, with the gift row.
    float fullBoardHeight_ = 0.0f;
    float fullScrollHeight_ = 0.0f;
};
