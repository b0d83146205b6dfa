/*
 * Lets the player look at skins, unlock them and choose the one to wear. Init collects the buttons
 * and makes the display copies; after that each tap, unlock or choice goes through UpdateMenuInfo,
 * which sets currentSelectSkin and then redraws the marks, the action buttons and the large view.
 * Ownership and the worn skin are read afresh from the user data each time, so a change there must
 * be followed by a repeating UpdateMenuInfo to become visible.
 */
#include "game/ui/UI_SkinMenu.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/Drawable.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/SkinServices.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UI_SkinItem.hpp"
#include "game/ui/UI_Turntable.hpp"
#include "game/ui/WindowHooks.hpp"

namespace {

// Shows or hides the whole button object; a button that is not set is passed over.
void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) {
        b->gameObject()->SetActive(shown);
    }
}

// Parks a display copy under `parent` at its origin and makes it play (1) or hold (0).
void PlaceCopy(engine::GameObject* copy, engine::GameObject* parent, float animationSpeed) {
    // The parent comes first because the local position is measured from it.
    copy->SetParent(parent);
    copy->SetLocalPosition({0.0f, 0.0f, 0.0f});
    if (auto* animator = copy->GetComponentInChildren<engine::Animator>(true)) {
        animator->speed = animationSpeed;
    }
}

}  // namespace

void UI_SkinMenu::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("skinItemRoot", skinItemRoot);
    v.Field("skinView", skinView);
    v.Field("skinIdleRoot", skinIdleRoot);
    v.Field("backButton", backButton);
    v.Field("adUnlockButton", adUnlockButton);
    v.Field("selectSkinButton", selectSkinButton);
    v.Field("goldUnlockButton", goldUnlockButton);
    v.Field("toTurntableButton", toTurntableButton);
    v.Field("goldUnlockText", goldUnlockText);
    v.Field("goldText", goldText);
}

void UI_SkinMenu::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    skinServices = launcher->GetService<SkinServices>();
    userDataService = launcher->GetService<UserDataService>();
    // Points into the service's own record instead of copying it, so Owns and WornSkin see an
    // unlock or a new choice at once.
    userData = userDataService ? &userDataService->userData : nullptr;
    playerManager = launcher->GetManager<PlayerManager>();

    // Emptied first, so a repeated Init does not list the buttons twice.
    skinItems.clear();
    if (engine::GameObject* root = skinItemRoot.Get()) {
        for (size_t i = 0; i < root->childCount(); ++i) {
            if (auto* item = root->GetChild(i)->GetComponent<UI_SkinItem>()) {
                // The id is the child's place under the root, counted over all children, including
                // those without a UI_SkinItem.
                item->Init(static_cast<int>(i), this);
                skinItems.emplace_back(item);
            }
        }
    }
    MakeDisplayCopies();

    HookButton(hooks_, backButton, [this] { CloseSelf(); });
    HookButton(hooks_, adUnlockButton, [this] { ADUnLockSkinOnClick(); });
    HookButton(hooks_, selectSkinButton, [this] { SelectSkinOnClick(); });
    HookButton(hooks_, goldUnlockButton, [this] { GoldUnlockSkinOnClick(); });
    HookButton(hooks_, toTurntableButton, [this] { ToTurntableOnClick(); });
}

void UI_SkinMenu::MakeDisplayCopies() {
    skinObjects.clear();
    engine::GameObject* idle = skinIdleRoot.Get();
    if (!skinServices || !idle) {
        return;
    }
    for (const auto& model : skinServices->GetSkinInstances()) {
        if (!model) {
            continue;
        }
        // The menu scales, moves and relayers only its own copies and leaves the service's models
        // as they are.
        engine::GameObject* copy = engine::Instantiate(model.Get(), idle);
        copy->SetLocalScale({kViewScale, kViewScale, kViewScale});
        // Starts parked and held; UpdateSkinView moves a copy into the view when its skin is
        // looked at.
        PlaceCopy(copy, idle, 0.0f);
        // On the interface layer the figure is painted by the canvas, inside this window.
        std::vector<engine::WorldDrawable*> drawables;
        copy->GetComponentsInChildren(drawables, true);
        for (engine::WorldDrawable* drawable : drawables) {
            drawable->sortingLayerName = std::string(engine::WorldDrawable::kInterfaceLayer);
        }
        skinObjects.emplace_back(copy);
    }
}

void UI_SkinMenu::OnOpen() {
    UIBase::OnOpen();
    // No button has the index -1, so the call below redraws everything even if the worn skin was
    // also the last one looked at.
    currentSelectSkin = -1;
    UpdateMenuInfo(WornSkin(), false);
    ShowGold(comp.get(), userDataService, goldText);
}

// Without user data nothing counts as owned, so the items show as locked.
bool UI_SkinMenu::Owns(int skinID) const {
    return userData && std::find(userData->hasSkins.begin(), userData->hasSkins.end(), skinID) !=
                           userData->hasSkins.end();
}

int UI_SkinMenu::GoldPrice() const {
    // The price follows the skin looked at, and a table value of -50 comes out as 0.
    return skinServices ? std::max(0, skinServices->GetSkinGoldUnlockCost(currentSelectSkin)) : 0;
}

int UI_SkinMenu::WornSkin() const {
    return userData ? userData->currentSkin : 0;
}

// Makes selectID the skin looked at and redraws the menu. Pass repeating as true when the skin is
// the same but its ownership or the worn skin has changed; with false such a call returns before
// drawing anything.
void UI_SkinMenu::UpdateMenuInfo(int selectID, bool repeating) {
    if (!repeating && selectID == currentSelectSkin) {
        return;
    }
    // Set before the calls below, since the frame, the buttons and the price all read it.
    currentSelectSkin = selectID;
    for (const auto& ref : skinItems) {
        if (UI_SkinItem* item = ref.Get()) {
            item->UpdateItem(item->itemID == WornSkin(), !Owns(item->itemID));
            item->ShowLooked(item->itemID == currentSelectSkin);
        }
    }
    UpdateButtonState();
    UpdateSkinView(selectID);
}

void UI_SkinMenu::UpdateButtonState() {
    if (Owns(currentSelectSkin)) {
        // The worn skin needs no button at all; any other owned skin offers only the one to wear
        // it.
        SetShown(selectSkinButton, currentSelectSkin != WornSkin());
        SetShown(adUnlockButton, false);
        SetShown(goldUnlockButton, false);
        SetShown(toTurntableButton, false);
        return;
    }
    bool gold = skinServices && skinServices->SkinIsGoldUnlock(currentSelectSkin);
    bool wheel = skinServices && skinServices->SkinIsTurntableUnlock(currentSelectSkin);
    SetShown(selectSkinButton, false);
    SetShown(goldUnlockButton, gold);
    SetShown(toTurntableButton, wheel);
    // The video is the fallback for a skin that neither gold nor the wheel unlocks.
    SetShown(adUnlockButton, !gold && !wheel);
    if (engine::Text* price = goldUnlockText.Get(); price && gold) {
        price->SetText(std::to_string(GoldPrice()));
    }
}

void UI_SkinMenu::UpdateSkinView(int selectID) {
    engine::GameObject* idle = skinIdleRoot.Get();
    // Empties the view before it is filled again. At most one copy is ever away from the idle
    // root, so the search stops at the first one found.
    for (const auto& copy : skinObjects) {
        if (copy && copy->parent() != idle) {
            PlaceCopy(copy.Get(), idle, 0.0f);
            break;
        }
    }
    engine::GameObject* view = skinView.Get();
    // An id without a copy leaves the view empty, as the former figure is already parked.
    if (engine::GameObject* copy = GetEarmarkSkinObject(selectID); copy && view) {
        PlaceCopy(copy, view, 1.0f);
    }
}

engine::GameObject* UI_SkinMenu::GetEarmarkSkinObject(int id) const {
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (id < 0 || static_cast<size_t>(id) >= skinObjects.size()) {
        return nullptr;
    }
    return skinObjects[static_cast<size_t>(id)].Get();
}

void UI_SkinMenu::CloseSelf() {
    CloseWindows<UI_SkinMenu>();
}

void UI_SkinMenu::ADUnLockSkinOnClick() {
    SendGAEvent("AD_UnlockSkin_Click_" + std::to_string(currentSelectSkin));
    RequestRewardedVideo(WhileAlive(this, &UI_SkinMenu::UnLockSkin));
}

void UI_SkinMenu::UnLockSkin() {
    SendGAEvent("AD_UnlockSkin_" + std::to_string(currentSelectSkin));
    if (userDataService) {
        userDataService->UnlockSkin(currentSelectSkin);
    }
    // The id has not changed, so without true the lock mark and the unlock buttons would stay as
    // they were.
    UpdateMenuInfo(currentSelectSkin, true);
}

void UI_SkinMenu::GoldUnlockSkinOnClick() {
    if (!userDataService) {
        return;
    }
    int price = GoldPrice();
    // Checked before any gold moves, so a refused purchase changes nothing.
    if (!userDataService->GoldCompare(price)) {
        return;
    }
    // Spending is a negative amount: a price of 300 is passed as -300.
    userDataService->AddOnSubGold(-price);
    userDataService->UnlockSkin(currentSelectSkin);
    UpdateMenuInfo(currentSelectSkin, true);
}

void UI_SkinMenu::SelectSkinOnClick() {
    if (userDataService) {
        userDataService->SetCurrentSelectSkin(currentSelectSkin);
    }
    // Goes by the worn skin the record now holds, so the menu shows what was really stored.
    UpdateMenuInfo(WornSkin(), true);
}

void UI_SkinMenu::ToTurntableOnClick() {
    OpenWindows<UI_Turntable>();
    CloseWindows<UI_SkinMenu>();
}

void UI_SkinMenu::OnDestroy() {
    // The button handlers capture this and must not outlive the window.
    hooks_.Dispose();
    UIBase::OnDestroy();
}

void UI_SkinMenu::OnClose() {
    UIBase::OnClose();
    if (PlayerManager* players = playerManager.Get()) {
        // Wearing a skin in the menu only changes the record; the player's figure is told here,
        // once per closing.
        players->UpdatePlayerSkin();
    }
}
