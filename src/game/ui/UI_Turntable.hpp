// The lucky wheel. A spin is paid by one rewarded video: once it is watched the turntable
// service draws a slot, the wheel turns `endAngle` degrees over `rotateDuraction` seconds and,
// halfway (while it is a blur), the ring of slots jumps to the drawn slot's angle, so that the
// wheel comes to rest with that slot under the pointer. Then the reward is granted and shown.
// Closing the window stops a spin without granting it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class TurntableService;
class UI_TurntableItem;
class UserDataService;

class UI_Turntable : public UIBase {
  public:
    // Degrees between neighbouring slots of the eight.
    static constexpr float kSlotAngle = 45.0f;

    engine::Ref<engine::GameObject> turntableRoot;
    engine::Ref<engine::GameObject> turntableTr;
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Text> goldText;
    float endAngle = 3600.0f;
    float rotateDuraction = 5.0f;
    engine::Ease turntableEase = engine::Ease::Linear;
    std::vector<engine::Ref<UI_TurntableItem>> turntableItems;
    std::vector<std::string> rewardResult;
    bool isRuning = false;
    engine::Tween rotateTweener;
    engine::Disposable delaySetAngleDisposable;
    float curClampAngle = 0.0f;
    // The angle of the last step of the spin, for its ticks.
    float lastTickAngle = 0.0f;
    engine::Vector3 angleVector{};
    UserDataService* userDataService = nullptr;
    TurntableService* turntableService = nullptr;

    void Init() override;
    void OnOpen() override;
    void OnClose() override;

    void UpdateItems();
    void StartTurntableOnClick();
    void StartTurntable();
    void OpenTurntableReward();
    void SubAllAction();
    void CloseSelf();

    void OnDestroy() override;
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::CompositeDisposable hooks_;
};
