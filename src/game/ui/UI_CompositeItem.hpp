// One recipe's craft row in the backpack: the craft button with the result and how many times
// the recipe can be made now, and, while the recipe is locked, the buttons that unlock it by
// a rewarded video or by gold. Only the first slot holding the ingredient counts, as the
// inventory takes ingredients from that slot alone.
#pragma once

#include "engine/rx/Disposable.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/data/ItemConfig.hpp"
#include "game/data/ItemData.hpp"

class ItemService;
class UserDataService;
struct UserData;

class UI_CompositeItem : public engine::Component {
  public:
    engine::Ref<engine::Button> clickButton;
    engine::Ref<engine::Button> adsUnlockButton;
    engine::Ref<engine::Button> goldUnlockButton;
    engine::Ref<engine::Text> goldUnlockText;
    engine::Ref<engine::Image> resultIcon;
    engine::Ref<engine::Text> resultCountText;
    ItemService* itemService = nullptr;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    ItemCompositeConfig compositeConfig;

    void Init(const ItemCompositeConfig& config);
    void OnUpdate(const ItemCompositeConfig& config);
    void UpdateADSButtonState();
    void ADSUnlockBlock();
    void UnlockBlock();
    void GoldUnlockBlock();
    void OnClickComposite();

    // Unlocked, or never locked (no video and no gold asked).
    bool IsOpen() const;

    void OnDestroy() override { clicks_.Dispose(); }
    void Fields(engine::FieldVisitor& v) override;

  private:
    bool IsUnlocked() const;
    // The first slot of the current inventory holding the ingredient, or null.
    const ItemData* FirstIngredientSlot() const;
    // Records the unlock and refreshes the backpack.
    void Unlocked();

    engine::CompositeDisposable clicks_;
};
