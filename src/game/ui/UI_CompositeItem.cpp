/*
 * Binds a recipe to a craft row and keeps the row's look in step with the inventory. Init hooks
 * the buttons and ends in OnUpdate, which re-binds the row and works out from the first ingredient
 * slot whether and how often the recipe can be made. A video or gold unlock ends in Unlocked,
 * which records it and raises the event that refreshes the backpack. A craft click checks lock and
 * ingredients again before it touches the inventory.
 */
#include "game/ui/UI_CompositeItem.hpp"

#include <algorithm>
#include <string>

#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/WindowHooks.hpp"

namespace {

const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// A recipe that cannot be made now: its icon greyed, its button a dull grey instead of green, its
// label still legible, so the player reads what it would make and sees at once it cannot.
const engine::Color kGrey{0.7f, 0.7f, 0.7f, 1.0f};
const engine::Color kCraftable{0.235f, 0.478f, 0.235f, 1.0f};
const engine::Color kUnavailable{0.36f, 0.35f, 0.32f, 1.0f};

void ShowButton(engine::Button* button, bool shown) {
    if (button) {
        button->gameObject()->SetActive(shown);
    }
}

}  // namespace

void UI_CompositeItem::Fields(engine::FieldVisitor& v) {
    v.Field("clickButton", clickButton);
    v.Field("adsUnlockButton", adsUnlockButton);
    v.Field("goldUnlockButton", goldUnlockButton);
    v.Field("goldUnlockText", goldUnlockText);
    v.Field("resultIcon", resultIcon);
    v.Field("resultCountText", resultCountText);
}

void UI_CompositeItem::Init(const ItemCompositeConfig& config) {
    GameLanuncher* launcher = GameLanuncher::Ins();
    itemService = launcher->GetService<ItemService>();
    userDataService = launcher->GetService<UserDataService>();
    userData = userDataService ? &userDataService->userData : nullptr;
    // The callbacks hold a bare this, so clicks_ has to drop them in OnDestroy. Re-binding goes
    // through OnUpdate alone, which leaves these hooks as they are.
    HookButton(clicks_, clickButton, [this] { OnClickComposite(); });
    HookButton(clicks_, adsUnlockButton, [this] { ADSUnlockBlock(); });
    HookButton(clicks_, goldUnlockButton, [this] { GoldUnlockBlock(); });
    OnUpdate(config);
}

bool UI_CompositeItem::IsUnlocked() const {
    // Without user data a recipe counts as locked, yet IsOpen still lets through one that asks for
    // neither video nor gold.
    if (!userData) {
        return false;
    }
    const std::vector<int>& unlocked = userData->UnlockBlocks;
    return std::find(unlocked.begin(), unlocked.end(), compositeConfig.ID) != unlocked.end();
}

bool UI_CompositeItem::IsOpen() const {
    return IsUnlocked() || (compositeConfig.ADSUnlock != 1 && compositeConfig.GoldUnlockCost <= 0);
}

// Returns a pointer into the inventory list, not a copy, so it is good only until that list
// changes. With 2 of the ingredient in the first matching slot and 5 in a later one, the row sees
// 2.
const ItemData* UI_CompositeItem::FirstIngredientSlot() const {
    if (!userDataService) {
        return nullptr;
    }
    const std::vector<ItemData>& slots = userDataService->CurrentModeItemData();
    auto slot = std::find_if(slots.begin(), slots.end(), [this](const ItemData& s) {
        return s.HasData() && s.id == compositeConfig.NeedItemID;
    });
    return slot == slots.end() ? nullptr : &*slot;
}

void UI_CompositeItem::OnUpdate(const ItemCompositeConfig& config) {
    compositeConfig = config;
    engine::Image* icon = resultIcon.Get();
    if (icon && itemService) {
        icon->sprite = itemService->GetBlockSprite(ItemData{config.ResultID, 1});
    }
    engine::Text* countText = resultCountText.Get();
    bool craftable = false;
    int times = 0;
    if (IsOpen()) {
        const ItemData* slot = FirstIngredientSlot();
        // NeedCount above 0 also guards the division below. A slot of 7 with 3 needed gives 7 / 3
        // = 2 times, the odd one left out.
        craftable = slot && config.NeedCount > 0 && slot->count >= config.NeedCount;
        times = craftable ? slot->count / config.NeedCount : 0;
    }
    // A locked recipe's craft button looks as unusable as one without ingredients (its click
    // refuses either way).
    if (engine::Button* button = clickButton.Get()) {
        button->interactable = craftable;
        if (auto* face = button->gameObject()->GetComponent<engine::Image>()) {
            face->color = craftable ? kCraftable : kUnavailable;
        }
    }
    // An open recipe's price is not rewritten, as UpdateADSButtonState hides its gold button.
    if (!IsOpen() && config.GoldUnlockCost > 0) {
        if (engine::Text* text = goldUnlockText.Get()) {
            text->SetText("x" + std::to_string(config.GoldUnlockCost));
        }
    }
    if (icon) {
        icon->color = craftable ? kWhite : kGrey;
    }
    if (countText) {
        countText->SetText(craftable ? "x" + std::to_string(times) : std::string());
    }
    UpdateADSButtonState();
}

void UI_CompositeItem::UpdateADSButtonState() {
    // A recipe may ask for both video and gold; both buttons then show, and either one unlocks it.
    bool unlocked = IsUnlocked();
    ShowButton(adsUnlockButton.Get(), compositeConfig.ADSUnlock == 1 && !unlocked);
    ShowButton(goldUnlockButton.Get(), compositeConfig.GoldUnlockCost > 0 && !unlocked);
}

void UI_CompositeItem::ADSUnlockBlock() {
    SDKManager* sdk = SDKManager::Ins();
    if (!sdk) {
        return;
    }
    sdk->GAEvent("AD_UnlockBlock_Click_" + std::to_string(compositeConfig.ResultID));
    // The row may be gone by the time the video is reported.
    engine::Ref<UI_CompositeItem> self = this;
    sdk->ShowRewardedAds([self] {
        if (UI_CompositeItem* row = self.Get()) {
            row->UnlockBlock();
        }
    });
}

void UI_CompositeItem::UnlockBlock() {
    SendGAEvent("AD_UnlockBlock_" + std::to_string(compositeConfig.ResultID));
    Unlocked();
}

void UI_CompositeItem::GoldUnlockBlock() {
    // The gold is compared before it is taken and the unlock follows the payment, so a player who
    // is short loses nothing and unlocks nothing.
    if (!userDataService || !userDataService->GoldCompare(compositeConfig.GoldUnlockCost)) {
        return;
    }
    userDataService->AddOnSubGold(-compositeConfig.GoldUnlockCost);
    Unlocked();
}

void UI_CompositeItem::Unlocked() {
    if (userDataService) {
        userDataService->UnlockBlock(compositeConfig.ID);
    }
    // Only the two unlock buttons change here; the craft button and the count are set in OnUpdate.
    UpdateADSButtonState();
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_Packer_UpdateItems);
}

void UI_CompositeItem::OnClickComposite() {
    const ItemData* slot = FirstIngredientSlot();
    // A row re-bound to another recipe keeps its button's last state, so the click itself
    // refuses a locked recipe or a short ingredient rather than trusting the button.
    if (!slot || !IsOpen() || slot->count < compositeConfig.NeedCount || !userDataService) {
        return;
    }
    // The result goes in first: when AddItem refuses, no ingredient has been taken. The slot
    // pointer is not read after this call, as the list may have changed.
    if (!userDataService->AddItem(compositeConfig.ResultID, compositeConfig.ResultCount)) {
        return;
    }
    userDataService->SubItem(compositeConfig.NeedItemID, compositeConfig.NeedCount);
}
