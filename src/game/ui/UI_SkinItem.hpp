// One skin button of the skin menu: tapping it looks at its skin. It marks whether its skin is
// the worn one, whether it is still locked, and with a bright frame whether it is the one being
// looked at, so the frame follows the player's choice rather than staying on the worn skin.
#pragma once

#include "engine/ui/Button.hpp"

class UI_SkinMenu;

class UI_SkinItem : public engine::Component {
  public:
    int itemID = 0;
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::GameObject> lockGroup;
    engine::Ref<engine::GameObject> selectGroup;
    engine::Ref<engine::GameObject> lookedGroup;
    engine::Ref<UI_SkinMenu> skinMenu;

    void Init(int id, UI_SkinMenu* menu);
    void UpdateItem(bool isSelect, bool isLock);
    void ShowLooked(bool looked);
    void SelectSelf();

    void OnDestroy() override { click_.Dispose(); }
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::Disposable click_;
};
