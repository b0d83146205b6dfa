/*
 * Shows the inventory and the recipes in cells and rows made once in Init, and moves items between
 * slots. UpdateItems is the central redraw: opening, a changed item list, the bus event and a swap
 * all lead to it. While the window is open, OnUpdate runs a drag from press to release and then
 * gives FocusMoveStep its turn for keys and pads. Both ways find their cell through CellAt and
 * finish in SwapSlots, so an item stays in its slot until then. Subscriptions made per opening go
 * into `comp`, those for the window's whole life into `lifetime_` and `buttons_`.
 */
#include "game/ui/UI_Packer.hpp"

#include <algorithm>
#include <string>

#include "engine/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UINavigation.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UI_GiftMenu.hpp"
#include "game/ui/WindowHooks.hpp"

namespace {

// One cell per child of `root` that carries one, initialised with the child's index.
template <class Cell>
std::vector<engine::Ref<Cell>> CellsUnder(engine::GridLayoutGroup* root) {
    std::vector<engine::Ref<Cell>> cells;
    if (!root) {
        return cells;
    }
    engine::GameObject* parent = root->gameObject();
    for (size_t i = 0; i < parent->childCount(); ++i) {
        // The id is the child's index, not the place in `cells`: children {cell, plain, cell}
        // would give ids 0 and 2 at places 0 and 1. UpdateItems fills cells by place and CellAt
        // turns ids into slots, so the two agree only while no plain child stands before a cell.
        if (auto* cell = parent->GetChild(i)->GetComponent<Cell>()) {
            cell->Init(static_cast<int>(i));
            cells.push_back(cell);
        }
    }
    return cells;
}

// A copy of a row template under `parent`, initialised with the recipe.
template <class Row>
Row* MakeRow(engine::GameObject* templ, engine::GameObject* parent,
             const ItemCompositeConfig& config) {
    if (!templ || !parent) {
        return nullptr;
    }
    Row* row = engine::Instantiate(templ, parent)->GetComponent<Row>();
    if (row) {
        row->Init(config);
    }
    return row;
}

// Accepts null, since MakeRow can leave a null entry in the row lists.
void SetShown(engine::Component* row, bool shown) {
    if (row) {
        row->gameObject()->SetActive(shown);
    }
}

}  // namespace

void UI_Packer::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("rowCount", rowCount);
    v.Field("pakcerItemRoot", pakcerItemRoot);
    v.Field("listItemRoot", listItemRoot);
    v.Field("compositeViewRoot", compositeViewRoot);
    v.Field("compositeItemRoot", compositeItemRoot);
    v.Field("compositeScroll", compositeScroll);
    v.Field("closeButton", closeButton);
    v.Field("gift_0_Button", gift_0_Button);
    v.Field("gift_1_Button", gift_1_Button);
    v.Field("touchItemIcon", touchItemIcon);
    v.Field("compositeViewItemTemplate", compositeViewItemTemplate);
    v.Field("compositeItemTemplate", compositeItemTemplate);
}

void UI_Packer::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    itemService = launcher->GetService<ItemService>();
    userDataService = launcher->GetService<UserDataService>();
    playerManager = launcher->GetManager<PlayerManager>();
    if (uIManager && uIManager->mainCanvas) {
        canvasRtm = uIManager->mainCanvas->rectTransform();
    }
    touchItemIconIdlePosition = engine::Vector3{0.0f, 5000.0f, 0.0f};
    ParkTouchIcon();

    packerItems = CellsUnder<UI_PackerItem>(pakcerItemRoot.Get());
    // The bar's cells are the HUD's own, so the selection shows here too.
    itemList = CellsUnder<UI_ItemListItem>(listItemRoot.Get());
    if (itemService) {
        for (const ItemCompositeConfig& config : itemService->itemCompositesConfigs) {
            // A null result is pushed too, so that both lists keep one entry per recipe and the
            // same index means the same row in each.
            compositeViewItems.push_back(MakeRow<UI_CompositeViewItem>(
                compositeViewItemTemplate.Get(), compositeViewRoot.Get(), config));
            compositeItems.push_back(MakeRow<UI_CompositeItem>(compositeItemTemplate.Get(),
                                                               compositeItemRoot.Get(), config));
        }
    }

    HookButton(buttons_, closeButton, [this] { CloseSelf(); });
    HookButton(buttons_, gift_0_Button, [this] { Gift_0_OnClick(); });
    HookButton(buttons_, gift_1_Button, [this] { Gift_1_OnClick(); });

    engine::Ref<UI_Packer> self = this;
    // Wraps a method for the bus. The Ref is checked at the moment of the call, so an event that
    // finds no window does nothing.
    auto handler = [self](void (UI_Packer::*action)()) -> CallBack<> {
        return [self, action] {
            if (UI_Packer* packer = self.Get()) {
                (packer->*action)();
            }
        };
    };
    GlobalEvent* bus = GlobalEvent::Ins();
    bus->AddEvent(eGlobalEvent::UI_Packer_UpdateGiftButtonState,
                  handler(&UI_Packer::UpdateGiftButtonState));
    bus->AddEvent(eGlobalEvent::UI_Packer_UpdateItems, handler(&UI_Packer::UpdateItems));
    if (gameService) {
        // Kept outside `comp`, which belongs to a single opening. Any state but Processing closes
        // the backpack, a pause included if the game has one.
        lifetime_.Add(gameService->SubOnGameStateChange().Subscribe([this](const eGameState& s) {
            if (s != eGameState::Processing) {
                CloseSelf();
            }
        }));
    }
}

void UI_Packer::OnOpen() {
    // Read before the base opening, so that it tells the state the window was in on arrival.
    bool wasOpen = isOpening;
    UIBase::OnOpen();
    for (engine::GridLayoutGroup* grid : {pakcerItemRoot.Get(), listItemRoot.Get()}) {
        if (grid) {
            grid->SetEnabled(false);
        }
    }
    // Opening an open backpack again must not double its subscriptions.
    if (!wasOpen && comp) {
        comp->Add(engine::EveryUpdate([this] { OnUpdate(); }));
        if (userDataService) {
            // Covers item changes made elsewhere while the window is open. The weapon check
            // follows because the change may have touched the item in the player's hand.
            comp->Add(userDataService->SubOnItemListChange().Subscribe([this](const bool&) {
                UpdateItems();
                GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::CheckPlayerWeapon);
            }));
        }
    }
    // The order matters for ShowFirstCraftable: the gift buttons decide the height of the scroll
    // area, and UpdateItems decides which rows show and what their buttons allow. It runs on a
    // fresh opening only, so a repeated open does not move a list the player has scrolled.
    UpdateGiftButtonState();
    UpdateItems();
    if (!wasOpen) {
        ShowFirstCraftable();
    }
}

void UI_Packer::ShowFirstCraftable() {
    engine::ScrollRect* scroll = compositeScroll.Get();
    engine::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    auto* view = scroll ? scroll->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    engine::GameObject* rows = compositeItemRoot.Get();
    auto* grid = rows ? rows->GetComponent<engine::GridLayoutGroup>() : nullptr;
    auto* rowsRect = rows ? rows->GetComponent<engine::RectTransform>() : nullptr;
    if (!content || !view || !grid || !rowsRect) {
        return;
    }
    // The place of the first row that can be made now, among the rows shown.
    int place = 0;
    bool found = false;
    for (const engine::Ref<UI_CompositeItem>& ref : compositeItems) {
        UI_CompositeItem* craft = ref.Get();
        // Hidden rows do not count towards `place`. The offsets below are worked out as if the
        // shown rows stand one after another.
        if (!craft || !craft->gameObject()->activeSelf()) {
            continue;
        }
        engine::Button* button = craft->clickButton.Get();
        if (button && button->interactable) {
            found = true;
            break;
        }
        ++place;
    }
    // With cells 100 high, spacing 10, a margin of 20 and `place` 3, a step is 110 and the row's
    // bottom lies at 20 + 4 * 110 - 10 = 450. In a view 400 high the content moves to 3 * 110 =
    // 330; in one 500 high it stays at 0.
    float step = grid->cellSize.y + grid->spacing.y;
    float margin = -rowsRect->anchoredPosition().y;
    float rowBottom = margin + static_cast<float>(place + 1) * step - grid->spacing.y;
    // Left at the top when nothing can be made or the row already shows; else that row comes
    // up to the top of the view, the rows above it a short scroll away.
    float top = 0.0f;
    if (found && rowBottom > view->rect().height) {
        top = static_cast<float>(place) * step;
    }
    content->SetAnchoredPosition({content->anchoredPosition().x, top});
    // Clamped after the move, since the offset for a row near the end can exceed what the content
    // has left to scroll.
    scroll->Clamp();
}

void UI_Packer::OnClose() {
    UIBase::OnClose();
    // A drag cut short by closing must not drop its item on the next opening.
    isTouchItemDown = false;
    // Clearing the marks is enough to put a held item back, because the inventory changes only in
    // SwapSlots.
    focusHeldSlot_ = -1;
    ParkTouchIcon();
}

void UI_Packer::CloseSelf() {
    CloseWindows<UI_Packer>();
}

void UI_Packer::OpenGiftMenu(int giftType) {
    // The type is set on the menu once the manager delivers it. Types 0 and 1 match the two
    // buttons and the index passed to GetGiftState.
    if (uIManager) {
        uIManager->OpenWindowsObs<UI_GiftMenu>().Subscribe(
            [giftType](UI_GiftMenu* menu) { menu->giftType = giftType; });
    }
}

void UI_Packer::UpdateItems() {
    if (!userDataService) {
        return;
    }
    const std::vector<ItemData>& slots = userDataService->CurrentModeItemData();
    for (size_t k = 0; k < packerItems.size(); ++k) {
        // With `rowCount` 7, backpack cell 0 shows slot 7 and cell 13 shows slot 20. A cell whose
        // slot lies past the end of the list is skipped and keeps what it showed before.
        size_t slot = k + static_cast<size_t>(rowCount);
        if (UI_PackerItem* cell = packerItems[k].Get(); cell && slot < slots.size()) {
            cell->OnUpdate(slots[slot]);
        }
    }
    for (size_t k = 0; k < itemList.size(); ++k) {
        if (UI_ItemListItem* cell = itemList[k].Get(); cell && k < slots.size()) {
            cell->OnUpdate(slots[k]);
        }
    }

    tempCompositeConfig.clear();
    bool atWorkbench = playerManager && playerManager->PlayerInWorkbench();
    if (itemService) {
        for (const ItemCompositeConfig& config : itemService->itemCompositesConfigs) {
            // Collects the recipes allowed here, in table order: all of them at a workbench,
            // elsewhere those with `Manual` 1.
            if (atWorkbench || config.Manual == 1) {
                tempCompositeConfig.push_back(config);
            }
        }
    }
    bool sandbox = gameService && gameService->isSandBox;
    int shownRows = 0;
    // Rows are bound by place in the filtered list, not by place in the table. If recipes 1 and 4
    // of five are allowed, rows 0 and 1 show them and rows 2 to 4 are hidden. The filtered list is
    // never longer than the table the rows were made from, so there is a place for each entry.
    for (size_t i = 0; i < compositeViewItems.size(); ++i) {
        UI_CompositeViewItem* view = compositeViewItems[i].Get();
        UI_CompositeItem* craft = i < compositeItems.size() ? compositeItems[i].Get() : nullptr;
        if (i >= tempCompositeConfig.size()) {
            SetShown(view, false);
            SetShown(craft, false);
            continue;
        }
        const ItemCompositeConfig& config = tempCompositeConfig[i];
        // A level-limited recipe still takes up its row outside the sandbox. The row is bound but
        // hidden, and it is left out of `shownRows`, which sets the length of the list.
        bool shown = sandbox || config.LimitLevel == 0;
        shownRows += shown ? 1 : 0;
        if (view) {
            view->OnUpdate(config);
        }
        SetShown(view, shown);
        if (craft) {
            craft->OnUpdate(config);
        }
        SetShown(craft, shown);
    }
    FitRecipeList(shownRows);
}

void UI_Packer::FitRecipeList(int shownRows) {
    engine::ScrollRect* scroll = compositeScroll.Get();
    engine::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
    engine::GameObject* rows = compositeItemRoot.Get();
    auto* grid = rows ? rows->GetComponent<engine::GridLayoutGroup>() : nullptr;
    auto* rowsRect = rows ? rows->GetComponent<engine::RectTransform>() : nullptr;
    if (!content || !grid || !rowsRect) {
        return;
    }
    // The same margin below the last row as above the first.
    float margin = -rowsRect->anchoredPosition().y;
    float step = grid->cellSize.y + grid->spacing.y;
    // Three rows of 100 with spacing 10 and a margin of 20 give 40 + 3 * 110 - 10 = 360; the last
    // row has no gap after it. With no rows the inner term would be -10, so it is held at 0 and
    // just the margins remain.
    float height = 2.0f * margin + std::max(0.0f, shownRows * step - grid->spacing.y);
    content->SetSizeDelta({content->sizeDelta().x, height});
    // The content may have become shorter than the current scroll offset, so the offset is brought
    // back into range.
    scroll->Clamp();
}

void UI_Packer::UpdateGiftButtonState() {
    bool sandbox = gameService && gameService->isSandBox;
    engine::Button* buttons[] = {gift_0_Button.Get(), gift_1_Button.Get()};
    bool anyGift = false;
    for (int n = 0; n < 2; ++n) {
        if (buttons[n]) {
            // Both the sandbox mode and the gift's own state must allow the button. A level game
            // therefore hides it whatever the stored state says.
            bool shown = sandbox && userDataService && userDataService->GetGiftState(n);
            buttons[n]->gameObject()->SetActive(shown);
            anyGift = anyGift || shown;
        }
    }
    // Called on each update, also when nothing shows, so the board can grow back as well as
    // shrink.
    FitBoardToGifts(anyGift);
}

void UI_Packer::FitBoardToGifts(bool giftsShown) {
    engine::Button* gift = gift_0_Button.Get();
    engine::GridLayoutGroup* bar = listItemRoot.Get();
    engine::ScrollRect* scroll = compositeScroll.Get();
    auto* giftRect = gift ? gift->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    engine::GameObject* board = gift ? gift->gameObject()->parent() : nullptr;
    auto* boardRect = board ? board->GetComponent<engine::RectTransform>() : nullptr;
    engine::GameObject* barPanel = bar ? bar->gameObject()->parent() : nullptr;
    auto* barRect = barPanel ? barPanel->GetComponent<engine::RectTransform>() : nullptr;
    auto* scrollRect =
        scroll ? scroll->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!giftRect || !boardRect || !barRect || !scrollRect) {
        return;
    }
    // Taken once, before the first cut. Later the current sizes may already be shortened, and
    // measuring from them would take the cut off again at each call.
    if (fullBoardHeight_ <= 0.0f) {
        fullBoardHeight_ = boardRect->sizeDelta().y;
        fullScrollHeight_ = scrollRect->sizeDelta().y;
    }
    // Without the gift buttons the board ends below the item bar, as far below it as it would
    // below the gifts, rather than keep an empty row of wood.
    float giftsBottom = -giftRect->anchoredPosition().y + giftRect->sizeDelta().y;
    float barBottom = -barRect->anchoredPosition().y + barRect->sizeDelta().y;
    // Tops are negative y values, so a bottom is -y + height. A gift button at y -600 with height
    // 100 ends at 700; if the bar's panel ends at 580, the cut is 120, and a board of 900 becomes
    // 780. The max keeps the board from growing when the gifts end above the bar. Both positions
    // must be measured from the same edge for this to hold.
    float cut = giftsShown ? 0.0f : std::max(0.0f, giftsBottom - barBottom);
    boardRect->SetSizeDelta({boardRect->sizeDelta().x, fullBoardHeight_ - cut});
    scrollRect->SetSizeDelta({scrollRect->sizeDelta().x, fullScrollHeight_ - cut});
    scroll->Clamp();
}

// The first touch, or the mouse without touches: a mouse drags as a finger does.
bool UI_Packer::IsTouchDown() const {
    engine::PrimaryPointer pointer = engine::Input::primaryPointer();
    engine::EventSystem* events = engine::EventSystem::current();
    if (!pointer.began || !events) {
        return false;
    }
    // The mouse has no touch id to ask about, so it uses the overload without one.
    return pointer.id == engine::PrimaryPointer::kMouseId
               ? events->IsPointerOverGameObject()
               : events->IsPointerOverGameObject(pointer.id);
}

bool UI_Packer::isTouchUp() const {
    engine::PrimaryPointer pointer = engine::Input::primaryPointer();
    // A cancelled touch counts as up as well, so a drag cannot stay stuck. OnUpdate tells the two
    // apart and drops the item only for `ended`.
    return pointer.ended || pointer.canceled;
}

// Raycasts need screen pixels, the drag icon's anchored position needs canvas units. On a screen
// 960 wide with a canvas 1920 wide, x 480 becomes 960. Without a canvas the pixels are returned
// even with `fix`.
engine::Vector2 UI_Packer::GetTouchPosition(bool fix) const {
    engine::Vector2 p = engine::Input::primaryPointer().position;
    engine::RectTransform* canvas = canvasRtm.Get();
    if (!fix || !canvas) {
        return p;
    }
    engine::Rect size = canvas->rect();
    return engine::Vector2{p.x * size.width / static_cast<float>(engine::Screen::width()),
                           p.y * size.height / static_cast<float>(engine::Screen::height())};
}

engine::GameObject* UI_Packer::FirstHit(engine::Vector2 screenPoint) {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) {
        return nullptr;
    }
    std::vector<engine::GameObject*> hits = events->RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front();
}

// The name of the hit object decides which kind of cell to look for, so renaming the cell objects
// would break dragging and the focus moves. Id 3 gives slot 10 in the backpack with `rowCount` 7,
// and slot 3 in the bar. When the result is false, `slot` and `held` are left as they were.
bool UI_Packer::CellAt(engine::GameObject* hit, int& slot, ItemData& held) const {
    if (!hit) {
        return false;
    }
    const std::string& name = hit->name();
    if (name.find("PackerItem") != std::string::npos) {
        if (UI_PackerItem* cell = hit->GetComponent<UI_PackerItem>()) {
            slot = cell->id + rowCount;
            held = cell->itemData;
            return true;
        }
    } else if (name.find("ItemListItem") != std::string::npos) {
        if (UI_ItemListItem* cell = hit->GetComponent<UI_ItemListItem>()) {
            slot = cell->id;
            held = cell->itemData;
            return true;
        }
    }
    return false;
}

void UI_Packer::BeginDrag(engine::GameObject* hit) {
    int slot = 0;
    ItemData held;
    // An empty cell starts no drag, though it can still receive one.
    if (!CellAt(hit, slot, held) || !held.HasData()) {
        return;
    }
    if (engine::Image* icon = touchItemIcon.Get(); icon && itemService) {
        icon->sprite = itemService->GetBlockSprite(held);
    }
    isTouchItemDown = true;
    selectItemDataIndex = slot;
}

// Works from the last screen position stored by OnUpdate. A release away from any cell changes
// nothing, so the item is back where it was.
void UI_Packer::Drop() {
    int target = 0;
    ItemData held;
    if (CellAt(FirstHit(touchIconPosition), target, held)) {
        SwapSlots(selectItemDataIndex, target);
    }
}

void UI_Packer::SwapSlots(int from, int to) {
    if (!userDataService) {
        return;
    }
    replaceItemDataIndex = to;
    userDataService->ReplaceItemData(from, to);
    // Three parties follow a swap: this window is redrawn here, the first event hands the selected
    // id to its listeners, and the second has the weapon checked, since either slot may be the one
    // in hand.
    UpdateItems();
    GlobalEvent* bus = GlobalEvent::Ins();
    bus->ExecutionEvent<int>(eGlobalEvent::UI_GameProcessing_UpdateItem,
                             userDataService->userData.curSelectItemID);
    bus->ExecutionEvent(eGlobalEvent::CheckPlayerWeapon);
}

void UI_Packer::ParkTouchIcon() {
    if (engine::Image* icon = touchItemIcon.Get()) {
        // Called on each idle frame, so the position is written only if the icon has moved.
        if (icon->gameObject()->localPosition() != touchItemIconIdlePosition) {
            icon->gameObject()->SetLocalPosition(touchItemIconIdlePosition);
        }
    }
}

// One frame of the open window. The steps run in the order press, follow, release, so a tap that
// starts and ends within one frame still passes through all three. The focus comes last and sees
// the slots as a drop has left them.
void UI_Packer::OnUpdate() {
    // The I key or the pad's Y that opened the backpack closes it again, as long as nothing
    // covers it.
    if (IsInFront() && (engine::Input::GetKeyDown(engine::KeyCode::I) ||
                        engine::Input::GetGamepadButtonDown(engine::GamepadButton::Y))) {
        CloseSelf();
        // Closing ends this frame's work, so no drag or focus move starts in a window that has
        // just been closed.
        return;
    }
    engine::PrimaryPointer pointer = engine::Input::primaryPointer();
    if (IsTouchDown()) {
        engine::Vector2 position = GetTouchPosition(false);
        if (engine::GameObject* hit = FirstHit(position)) {
            touchIconPosition = position;
            BeginDrag(hit);
        }
    }
    // The frame of the release is included, so that Drop uses the point where the finger left and
    // not the position of the frame before.
    if (isTouchItemDown && (pointer.held || pointer.ended)) {
        if (engine::Image* icon = touchItemIcon.Get()) {
            icon->rectTransform()->SetAnchoredPosition(GetTouchPosition(true));
        }
        touchIconPosition = GetTouchPosition(false);
    } else if (!isTouchItemDown && focusHeldSlot_ < 0) {
        // Parked only when neither a drag nor the focus holds an item, since both share the one
        // icon.
        ParkTouchIcon();
    }
    if (isTouchUp()) {
        if (isTouchItemDown && pointer.ended) {
            Drop();
        }
        isTouchItemDown = false;
    }
    FocusMoveStep();
}

void UI_Packer::FocusMoveStep() {
    engine::UINavigation* navigation = engine::UINavigation::current();
    engine::Button* focused = navigation ? navigation->selected() : nullptr;
    // A finger or the mouse takes over from the focus, and a held cell goes back.
    if (engine::Input::primaryPointer().began) {
        // The slot keeps its item, and OnUpdate parks the icon in a later frame if no drag has
        // taken it over.
        focusHeldSlot_ = -1;
        return;
    }
    int slot = 0;
    ItemData held;
    bool onCell = focused && CellAt(focused->gameObject(), slot, held);
    bool submit = engine::Input::GetKeyDown(engine::KeyCode::Return) ||
                  engine::Input::GetKeyDown(engine::KeyCode::Space) ||
                  engine::Input::GetGamepadButtonDown(engine::GamepadButton::A);
    // Submit on slot 2 holds its item; submit on slot 9 then swaps 2 and 9 and ends the hold. The
    // window must be in front, or a key meant for a window above would move items here.
    if (IsInFront() && submit && onCell) {
        if (focusHeldSlot_ < 0) {
            // There is nothing to take from an empty cell, but a held item may be put on one.
            if (held.HasData()) {
                focusHeldSlot_ = slot;
                if (engine::Image* icon = touchItemIcon.Get(); icon && itemService) {
                    icon->sprite = itemService->GetBlockSprite(held);
                }
            }
        } else {
            // On the same cell the hold just ends, with no swap and no events.
            if (slot != focusHeldSlot_) {
                SwapSlots(focusHeldSlot_, slot);
            }
            focusHeldSlot_ = -1;
        }
    }
    if (focusHeldSlot_ < 0) {
        return;
    }
    // The held item rides on the focused cell, a little up and to the right, so the cell it
    // would land on still shows.
    engine::Image* icon = touchItemIcon.Get();
    auto* rt = focused ? focused->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    // Without a focused button the icon stays where it last was and the slot stays held, so the
    // move can go on once the focus returns.
    if (icon && rt) {
        engine::Rect cell = rt->canvasRect();
        // A cell 100 by 100 centred on (200, 300) puts the icon at (230, 330).
        icon->rectTransform()->SetAnchoredPosition(cell.center() +
                                                   engine::Vector2{cell.width, cell.height} * 0.3f);
    }
}

// These subscriptions call back through `this`, so they are ended before the base tears the window
// down. The bus handlers are not among them; they check their Ref instead.
void UI_Packer::OnDestroy() {
    lifetime_.Dispose();
    buttons_.Dispose();
    UIBase::OnDestroy();
}
