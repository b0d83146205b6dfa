/*
 * Runs the lucky wheel: a press requests a rewarded video, its callback draws the result, a tween
 * turns the wheel, and the tween's end opens the reward window. The result is fixed before
 * anything turns; the animation only presents it, and rewardResult carries the prizes across to
 * the reward window. The tween and the timer that places the slots belong to one spin and are
 * stopped together when the window closes or is destroyed.
 */
#include "game/ui/UI_Turntable.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameSound.hpp"
#include "game/data/TurntableService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/ui/UI_TurntableItem.hpp"
#include "game/ui/UI_TurntableReward.hpp"
#include "game/ui/WindowHooks.hpp"

namespace {

// The names a layout gives the ease curve, in the order of engine::Ease.
constexpr std::array<std::string_view, 25> kEaseNames = {
    "Linear",      "InQuad",    "OutQuad",    "InOutQuad",   "InCubic",   "OutCubic",  "InOutCubic",
    "InQuart",     "OutQuart",  "InOutQuart", "InSine",      "OutSine",   "InOutSine", "InExpo",
    "OutExpo",     "InOutExpo", "InBack",     "OutBack",     "InOutBack", "InBounce",  "OutBounce",
    "InOutBounce", "InElastic", "OutElastic", "InOutElastic"};
// This checks the number of names only; their order against the enum has to be kept by hand.
static_assert(static_cast<size_t>(engine::Ease::InOutElastic) + 1 == kEaseNames.size());

}  // namespace

void UI_Turntable::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("turntableRoot", turntableRoot);
    v.Field("turntableTr", turntableTr);
    v.Field("startButton", startButton);
    v.Field("backButton", backButton);
    v.Field("goldText", goldText);
    v.Field("endAngle", endAngle);
    v.Field("rotateDuraction", rotateDuraction);
    v.Field("turntableEase", turntableEase, kEaseNames);
}

void UI_Turntable::Init() {
    UIBase::Init();
    GameLanuncher* launcher = GameLanuncher::Ins();
    userDataService = launcher->GetService<UserDataService>();
    turntableService = launcher->GetService<TurntableService>();
    turntableItems.clear();
    if (engine::GameObject* root = turntableRoot.Get()) {
        for (engine::GameObject* child : root->children()) {
            if (auto* item = child->GetComponent<UI_TurntableItem>()) {
                // Children without the component are skipped, so the index UpdateItems passes to
                // the service counts slots, not children.
                turntableItems.emplace_back(item);
            }
        }
    }
    HookButton(hooks_, startButton, [this] { StartTurntableOnClick(); });
    HookButton(hooks_, backButton, [this] { CloseSelf(); });
}

void UI_Turntable::OnOpen() {
    UIBase::OnOpen();
    isRuning = false;
    ShowGold(comp.get(), userDataService, goldText);
    UpdateItems();
}

void UI_Turntable::OnClose() {
    UIBase::OnClose();
    SubAllAction();
}

void UI_Turntable::UpdateItems() {
    if (!turntableService) {
        return;
    }
    for (size_t k = 0; k < turntableItems.size(); ++k) {
        if (UI_TurntableItem* item = turntableItems[k].Get()) {
            std::string sprite;
            int count = 0;
            turntableService->GetTurntableItemRewardsIconAndCount(static_cast<int>(k), sprite,
                                                                  count);
            item->OnUpdateItem(sprite, count, false);
        }
    }
}

void UI_Turntable::StartTurntableOnClick() {
    // Set on the press and cleared when the video's callback arrives, the flag keeps a second
    // press from requesting another video in between.
    if (isRuning) {
        return;
    }
    isRuning = true;
    RequestRewardedVideo(WhileAlive(this, &UI_Turntable::StartTurntable));
}

void UI_Turntable::StartTurntable() {
    isRuning = false;
    if (!turntableService) {
        return;
    }
    int resultID = turntableService->GetTurntableResult(rewardResult);
    engine::Log::Error("开始转盘并抽取了结果: " + std::to_string(resultID));
    if (resultID < 0) {
        // A wheel with nothing to win (its tables missing or weightless) does not turn: a spin
        // would stop on no slot and show an empty reward.
        return;
    }

    delaySetAngleDisposable.Dispose();
    engine::Ref<engine::GameObject> ring = turntableRoot;
    // The turning part ends at endAngle whatever was won, so the ring of slots is what brings the
    // prize to the pointer: result 3 turns it by three slot angles. This happens halfway through
    // the spin, at 2 seconds of a 4-second one.
    delaySetAngleDisposable = engine::Timer(rotateDuraction * 0.5f, [ring, resultID] {
        if (engine::GameObject* root = ring.Get()) {
            root->SetLocalRotation(static_cast<float>(resultID) * kSlotAngle);
        }
    });

    angleVector = engine::Vector3{0.0f, 0.0f, 0.0f};
    curClampAngle = 0.0f;
    // The tick test compares against this angle, so a value left from an earlier spin could sound
    // a tick on the first step.
    lastTickAngle = 0.0f;
    // An earlier spin that is still turning is stopped first, so that two tweens do not write the
    // same rotation.
    rotateTweener.Kill();
    engine::Ref<UI_Turntable> self = this;
    rotateTweener = engine::Engine::Current()
                        .tweens()
                        .To(0.0f, endAngle, rotateDuraction,
                            [self](float curAngle) {
                                // The tween system holds these callbacks, so they reach the wheel
                                // through a Ref and do nothing once it is gone.
                                UI_Turntable* wheel = self.Get();
                                if (!wheel) {
                                    return;
                                }
                                // A tick each time the pointer passes into the next slot.
                                if (std::floor(curAngle / kSlotAngle) !=
                                    std::floor(wheel->lastTickAngle / kSlotAngle)) {
                                    GameSound::Play("tick");
                                }
                                wheel->lastTickAngle = curAngle;
                                // Past a full turn, 360 is taken off: 400 becomes 40, while
                                // exactly 360 stays as it is.
                                wheel->curClampAngle =
                                    curAngle > 360.0f ? curAngle - 360.0f : curAngle;
                                wheel->angleVector.z = wheel->curClampAngle;
                                if (engine::GameObject* tr = wheel->turntableTr.Get()) {
                                    tr->SetLocalRotation(wheel->angleVector.z);
                                }
                            })
                        .SetEase(turntableEase)
                        .OnComplete([self] {
                            if (UI_Turntable* wheel = self.Get()) {
                                wheel->isRuning = false;
                                wheel->OpenTurntableReward();
                            }
                        });
}

void UI_Turntable::OpenTurntableReward() {
    isRuning = false;
    if (turntableService) {
        turntableService->GetTurntableResult();
    }
    if (uIManager) {
        // The callback carries its own copy of the prizes, so it does not depend on this window or
        // on what a later draw puts in rewardResult.
        std::vector<std::string> rewards = rewardResult;
        uIManager->OpenWindowsObs<UI_TurntableReward>().Subscribe(
            [rewards](UI_TurntableReward* window) { window->showRewards = rewards; });
    }
    UpdateItems();
}

// Both must stop together: a timer left running would still turn the slot ring after the spin was
// cut short.
void UI_Turntable::SubAllAction() {
    rotateTweener.Kill();
    delaySetAngleDisposable.Dispose();
    isRuning = false;
}

void UI_Turntable::CloseSelf() {
    CloseWindows<UI_Turntable>();
}

void UI_Turntable::OnDestroy() {
    // Repeated here for a wheel destroyed without being closed first; after a normal close there
    // is nothing left to stop.
    SubAllAction();
    hooks_.Dispose();
    UIBase::OnDestroy();
}
