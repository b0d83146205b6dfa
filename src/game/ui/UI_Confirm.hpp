// The small question before a saved sandbox world is replaced by a new one. Continue runs the
// action it was handed (once) and closes; back closes without running it. Closing by any way
// forgets the action, so a later opening never runs a stale one.
#pragma once

#include "engine/ui/Button.hpp"
#include "game/core/CallBack.hpp"
#include "game/ui/UIBase.hpp"

class UI_Confirm : public UIBase {
  public:
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Button> backButton;
    CallBack<> continueCallBack;

    void Init() override;
    void OnClose() override;

    void SetConfirmInfo(CallBack<> callBack) { continueCallBack = std::move(callBack); }
    void ContinueOnClick();
    void CloseSelf();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::CompositeDisposable buttons_;
};
