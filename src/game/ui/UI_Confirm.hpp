// The small question before a saved sandbox world is replaced by a new one. Continue runs the
// action it was handed (once) and closes; back closes without running it. Closing by any way
// forgets the action, so a later opening never runs a stale one. The width button picks how wide
// the new world is; each opening starts again from the usual width.
#pragma once

#include <array>

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/CallBack.hpp"
#include "game/ui/UIBase.hpp"

class UI_Confirm : public UIBase {
  public:
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> widthButton;
    engine::Ref<engine::Text> widthText;
    CallBack<> continueCallBack;

    // The columns a new world may span; the first is the usual one.
    static constexpr std::array<int, 3> kWorldColumns{100, 1000, 10000};
    size_t chosenWidth = 0;

    void Init() override;
    void OnOpen() override;
    void OnClose() override;
    void OnLanguageChanged() override { ShowWidth(); }

    void SetConfirmInfo(CallBack<> callBack) { continueCallBack = std::move(callBack); }
    void ContinueOnClick();
    void CloseSelf();
    void NextWidthOnClick();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    void ShowWidth();

    engine::CompositeDisposable buttons_;
};
