/*
 * Shows one of two fixed gifts and pays it out once enough rewarded videos have been watched. The
 * value of giftType decides the item lists, the picture, the title and the number of videos, and
 * OnOpen draws the window from it. A click on the get button goes through GetGiftOnClick to an ad,
 * whose callback runs GetGift; that either saves the raised count or moves on to GrantGift, which
 * closes the window. Init fetches the services these steps use, and the click hooks last until
 * OnDestroy.
 */
#include "game/ui/UI_GiftMenu.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GlobalEvent.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/ui/LanguageService.hpp"
#include "game/ui/WindowHooks.hpp"

void UI_GiftMenu::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("giftType", giftType);
    v.Field("giftAnim", giftAnim);
    v.Field("giftObject_0", giftObject_0);
    v.Field("giftObject_1", giftObject_1);
    v.Field("giftItemImages", giftItemImages);
    v.Field("giftItemTexts", giftItemTexts);
    v.Field("giftTrails", giftTrails);
    v.Field("adsCountText", adsCountText);
    v.Field("tilteText", tilteText);
    v.Field("getGiftButton", getGiftButton);
    v.Field("backButton", backButton);
}

// Any non-zero giftType picks the second list. The result pairs with GiftContentCount by index:
// for type 0, index 1 is item 305 and its count is 3.
const std::array<int, 4>& UI_GiftMenu::GiftContent() const {
    return giftType != 0 ? giftContent_1 : giftContent_0;
}

const std::array<int, 4>& UI_GiftMenu::GiftContentCount() const {
    return giftType != 0 ? giftContentCount_1 : giftContentCount_0;
}

void UI_GiftMenu::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    playerManager = launcher->GetManager<PlayerManager>();
    itemService = launcher->GetService<ItemService>();
    userDataService = launcher->GetService<UserDataService>();
    // The trails stay off until UpdateInfo turns them on at opening; OnClose turns them off again.
    CtrlTrail(false);
    HookButton(buttons_, getGiftButton, [this] { GetGiftOnClick(); });
    HookButton(buttons_, backButton, [this] { CloseSelf(); });
}

void UI_GiftMenu::OnOpen() {
    UIBase::OnOpen();
    UpdateInfo();
}

void UI_GiftMenu::OnClose() {
    CtrlTrail(false);
    UIBase::OnClose();
    PlayAnim("idle");
}

void UI_GiftMenu::CloseSelf() {
    CloseWindows<UI_GiftMenu>();
}

void UI_GiftMenu::CtrlTrail(bool active) {
    for (const engine::Ref<engine::GameObject>& trail : giftTrails) {
        if (engine::GameObject* go = trail.Get()) {
            go->SetActive(active);
        }
    }
}

void UI_GiftMenu::PlayAnim(const char* state) {
    if (engine::Animator* anim = giftAnim.Get()) {
        anim->Play(state);
    }
}

void UI_GiftMenu::ShowTitle() {
    if (engine::Text* title = tilteText.Get()) {
        title->SetText(Tr(giftType != 0 ? "高级礼包" : "初级礼包"));
    }
}

void UI_GiftMenu::UpdateInfo() {
    UpdateADSCount();
    CtrlTrail(true);
    if (engine::GameObject* go = giftObject_0.Get()) {
        go->SetActive(giftType == 0);
    }
    if (engine::GameObject* go = giftObject_1.Get()) {
        go->SetActive(giftType == 1);
    }
    PlayAnim("gift");
    ShowTitle();
    const std::array<int, 4>& content = GiftContent();
    const std::array<int, 4>& counts = GiftContentCount();
    // The picture and text lists may be shorter than the four items or hold empty refs, so each
    // slot is checked before it is filled.
    for (size_t i = 0; i < content.size(); ++i) {
        // The gift pictures are keyed by the item id itself.
        if (i < giftItemImages.size() && giftItemImages[i] && itemService) {
            giftItemImages[i]->sprite = itemService->GetBlockSprite(content[i]);
        }
        if (i < giftItemTexts.size() && giftItemTexts[i]) {
            giftItemTexts[i]->SetText("x" + std::to_string(counts[i]));
        }
    }
}

void UI_GiftMenu::UpdateADSCount() {
    if (engine::Text* text = adsCountText.Get(); text && userDataService) {
        text->SetText(std::to_string(userDataService->GetGiftWatchADSCount(giftType)) + "/" +
                      std::to_string(GiftADSCount()));
    }
}

void UI_GiftMenu::GetGiftOnClick() {
    SDKManager* sdk = SDKManager::Ins();
    if (!sdk) {
        return;
    }
    sdk->GAEvent("AD_UnlockGift_Click_" + std::to_string(giftType));
    // The video can end long after this method has returned, so the callback keeps a Ref and
    // checks it instead of using a bare this.
    engine::Ref<UI_GiftMenu> self = this;
    sdk->ShowRewardedAds([self] {
        if (UI_GiftMenu* menu = self.Get()) {
            menu->GetGift();
        }
    });
}

void UI_GiftMenu::GetGift() {
    if (!userDataService) {
        return;
    }
    // The raised count is what gets compared: gift 1 needs 3, so counts of 1 and 2 are saved and 3
    // pays out, while gift 0 needs 1 and pays out on its first video.
    if (userDataService->AddGiftWatchADSCount(giftType, 1) < GiftADSCount()) {
        userDataService->SaveUserData();
    } else {
        GrantGift();
    }
    // Comes after both branches, so that a payout leaves the label with the reset count.
    UpdateADSCount();
}

// Uses userDataService unchecked, relying on GetGift having tested it.
void UI_GiftMenu::GrantGift() {
    SendGAEvent("AD_UnlockGift_" + std::to_string(giftType));
    userDataService->SetGiftState(giftType, false);
    userDataService->ReSetGiftWatchADSCount();
    Player* player = playerManager ? playerManager->GetPlayer() : nullptr;
    engine::Vector3 position = player ? player->gameObject()->position() : engine::Vector3{};
    const std::array<int, 4>& content = GiftContent();
    const std::array<int, 4>& counts = GiftContentCount();
    for (size_t i = 0; i < content.size(); ++i) {
        // A missing itemService also gives a null config, so the spawn below is not reached
        // without it. An unknown id is logged and skipped, and the remaining items still drop.
        const ItemConfig* config = itemService ? itemService->GetItemConfig(content[i]) : nullptr;
        if (!config) {
            engine::Log::Error("No such gift item: " + std::to_string(content[i]));
            continue;
        }
        // Each unit is a separate drop: gift 0 makes 1 + 3 + 2 + 1 = 7 of them.
        for (int n = 0; n < counts[i]; ++n) {
            itemService->SpawnDropItem(*config, position);
        }
    }
    // Raised after SetGiftState, so a listener that reads the gift's state finds it already
    // changed.
    GlobalEvent::Ins()->ExecutionEvent(eGlobalEvent::UI_Packer_UpdateGiftButtonState);
    CloseSelf();
}

void UI_GiftMenu::OnDestroy() {
    buttons_.Dispose();
    UIBase::OnDestroy();
}
