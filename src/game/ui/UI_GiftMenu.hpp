// One gift box of a sandbox game: its picture, its four kinds of items and how many videos
// have been watched for it. Each completed rewarded video counts one and is saved; the video
// that reaches the number needed drops the gift's items at the player's feet, takes the gift
// off the offer until the next sandbox game and clears the counts of both gifts. The backpack
// sets `giftType` before opening the window.
#pragma once

#include <array>
#include <vector>

#include "engine/animation/Animator.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class ItemService;
class PlayerManager;
class UserDataService;

class UI_GiftMenu : public UIBase {
  public:
    const std::array<int, 4> giftContent_0{102, 305, 300, 25};
    const std::array<int, 4> giftContentCount_0{1, 3, 2, 1};
    const std::array<int, 4> giftContent_1{103, 306, 304, 25};
    const std::array<int, 4> giftContentCount_1{1, 3, 3, 2};

    int giftType = 0;
    engine::Ref<engine::Animator> giftAnim;
    engine::Ref<engine::GameObject> giftObject_0;
    engine::Ref<engine::GameObject> giftObject_1;
    std::vector<engine::Ref<engine::Image>> giftItemImages;
    std::vector<engine::Ref<engine::Text>> giftItemTexts;
    std::vector<engine::Ref<engine::GameObject>> giftTrails;
    engine::Ref<engine::Text> adsCountText;
    engine::Ref<engine::Text> tilteText;
    engine::Ref<engine::Button> getGiftButton;
    engine::Ref<engine::Button> backButton;

    PlayerManager* playerManager = nullptr;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;

    const std::array<int, 4>& GiftContent() const;
    const std::array<int, 4>& GiftContentCount() const;
    int GiftADSCount() const { return giftType != 0 ? 3 : 1; }

    void Init() override;
    void OnOpen() override;
    void OnLanguageChanged() override { ShowTitle(); }
    void OnClose() override;

    void CloseSelf();
    void CtrlTrail(bool active);
    void UpdateInfo();
    void UpdateADSCount();
    void GetGiftOnClick();
    void GetGift();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void ShowTitle();
    void GrantGift();
    void PlayAnim(const char* state);

    engine::CompositeDisposable buttons_;
};
