// What every window does with its controls and with analytics. Buttons are hooked for the life
// of the window object; a button the layout left unset is skipped, so a missing control is a
// dead button, not a crash. Events go to the SDK when there is one (tests of a bare window
// have none).
#pragma once

#include <functional>
#include <string>

#include "engine/rx/Disposable.hpp"
#include "engine/ui/Button.hpp"
#include "game/core/CallBack.hpp"
#include "game/core/GameSound.hpp"
#include "game/platform/SDKManager.hpp"

inline void HookButton(engine::CompositeDisposable& hooks,
                       const engine::Ref<engine::Button>& button, std::function<void()> onClick) {
    if (engine::Button* b = button.Get()) {
        hooks.Add(b->onClick.Subscribe([onClick = std::move(onClick)](engine::Unit) {
            GameSound::Play("click");
            onClick();
        }));
    }
}

// A step of a window to run later (an advertisement's answer, a confirmation, a bus event): it
// does nothing once the window is gone.
template <class W, class... A>
auto WhileAlive(W* window, void (W::*step)(A...)) {
    engine::Ref<W> self = window;
    return [self, step](A... args) {
        if (W* alive = self.Get()) {
            (alive->*step)(args...);
        }
    };
}

// Holds the game at once when the advertisement just requested lies over it.
void HoldFieldUnderAd();

inline void RequestRewardedVideo(CallBack<> reward) {
    if (SDKManager* sdk = SDKManager::Ins()) {
        sdk->ShowRewardedAds(std::move(reward));
        HoldFieldUnderAd();
    }
}

inline void RequestInterstitial(CallBack<> onClose) {
    if (SDKManager* sdk = SDKManager::Ins()) {
        sdk->ShowInterstitialAds(std::move(onClose));
        HoldFieldUnderAd();
    }
}

// A window's text showing the gold total, now and (while the window is open) at every change.
class UserDataService;
namespace engine {
class Text;
}
void ShowGold(engine::CompositeDisposable* comp, UserDataService* userData,
              const engine::Ref<engine::Text>& goldText);
