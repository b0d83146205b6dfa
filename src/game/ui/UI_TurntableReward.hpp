// The window after a spin: one cell per reward of the slot won (cells beyond them hidden),
// each with its picture and, from 2 on, its count.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Button.hpp"
#include "game/ui/UIBase.hpp"

class TurntableService;
class UI_TurntableItem;

class UI_TurntableReward : public UIBase {
  public:
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Button> continueButton;
    std::vector<std::string> showRewards;
    std::vector<engine::Ref<UI_TurntableItem>> turntableItems;
    TurntableService* turntableService = nullptr;

    void Init() override;
    void OnOpen() override;

    void UpdateRewardItems();
    void CloseSelf();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::CompositeDisposable hooks_;
};
