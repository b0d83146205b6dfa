// The skin menu: a row of skin buttons, a large animated view of the skin looked at, and the
// one way to get a skin not yet owned (gold, the lucky wheel, or a rewarded video, as its
// unlock row says), or the button to wear an owned one. Skin k is button k and display copy k;
// the copies are made once, drawn in the interface, and only the one in the view plays.
#pragma once

#include <vector>

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class PlayerManager;
class SkinServices;
class UI_SkinItem;
class UserDataService;
struct UserData;

class UI_SkinMenu : public UIBase {
  public:
    // Display copies are world figures: one sprite unit becomes this many canvas units.
    static constexpr float kViewScale = 200.0f;

    engine::Ref<engine::GameObject> skinItemRoot;
    engine::Ref<engine::GameObject> skinView;
    engine::Ref<engine::GameObject> skinIdleRoot;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> adUnlockButton;
    engine::Ref<engine::Button> selectSkinButton;
    engine::Ref<engine::Button> goldUnlockButton;
    engine::Ref<engine::Button> toTurntableButton;
    engine::Ref<engine::Text> goldUnlockText;
    engine::Ref<engine::Text> goldText;
    int currentSelectSkin = -1;
    std::vector<engine::Ref<UI_SkinItem>> skinItems;
    std::vector<engine::Ref<engine::GameObject>> skinObjects;
    SkinServices* skinServices = nullptr;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    engine::Ref<PlayerManager> playerManager;

    void Init() override;
    void OnOpen() override;
    // The player leaves the menu wearing the skin chosen in it.
    void OnClose() override;

    void UpdateMenuInfo(int selectID, bool repeating);
    void UpdateButtonState();
    void UpdateSkinView(int selectID);
    engine::GameObject* GetEarmarkSkinObject(int id) const;

    void CloseSelf();
    void ADUnLockSkinOnClick();
    void UnLockSkin();
    void SelectSkinOnClick();
    void GoldUnlockSkinOnClick();
    void ToTurntableOnClick();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    bool Owns(int skinID) const;
    // The gold price of the skin looked at; a negative price in the table costs nothing rather
    // than paying the buyer.
    int GoldPrice() const;
    int WornSkin() const;
    void MakeDisplayCopies();

    engine::CompositeDisposable hooks_;
};
