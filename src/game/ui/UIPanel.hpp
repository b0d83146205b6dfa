// What the end-of-game and pause windows share: their buttons are hooked once, when the window
// is initialised, and stay hooked for the life of the object (unlike `comp`, which only lives
// while the window is open); the game-over panels also follow the game state for their whole
// life, keeping only the step to Finished.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/UIBase.hpp"

class GameService;

class UIPanel : public UIBase {
  public:
    void OnDestroy() override;

  protected:
    // Runs `onClick` on every click of `button`; a missing button is logged and left out.
    void HookClick(const engine::Ref<engine::Button>& button, std::function<void()> onClick);
    // Runs `onFinished` each time `game` moves to Finished.
    void HookGameFinished(GameService* game, std::function<void()> onFinished);
    // "时间:" and the minutes and seconds the finished game ran.
    static void ShowFinishTime(const engine::Ref<engine::Text>& text, const GameService* game);
    // An interstitial over whatever comes next; its close sends `eventName`.
    static void ShowInterstitialThenSend(std::string eventName);
    // The analytics name of a level: `prefix` and the level with at least three digits.
    static std::string LevelEvent(const std::string& prefix, int level);

  private:
    engine::CompositeDisposable hooks_;
};
