// Tweens: a value moved from a start to an end over a duration (seconds of scaled time) along
// an ease curve. The curves are tweeny's; the scheduling (float durations, loops, kill, targets
// that die) is ours. A tween bound to a target object stops quietly when the target is gone.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

// The curves by name, in enumeration order, for ease fields of documents.
inline constexpr std::array<std::string_view, 25> kEaseNames = {
    "Linear",    "InQuad",      "OutQuad",   "InOutQuad",  "InCubic",
    "OutCubic",  "InOutCubic",  "InQuart",   "OutQuart",   "InOutQuart",
    "InSine",    "OutSine",     "InOutSine", "InExpo",     "OutExpo",
    "InOutExpo", "InBack",      "OutBack",   "InOutBack",  "InBounce",
    "OutBounce", "InOutBounce", "InElastic", "OutElastic", "InOutElastic",
};
static_assert(kEaseNames.size() == static_cast<size_t>(Ease::InOutElastic) + 1);

// Ease curve value at progress t in [0, 1], from 0 to 1.
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class TweenManager;

class Tween {
  public:
    Tween() = default;
    Tween& SetEase(Ease ease);
    // loops: total cycles; -1 loops for ever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetTarget(GameObject* target);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // Stops the tween; with `complete` the value jumps to its end and OnComplete runs.
    void Kill(bool complete = false);
    bool IsActive() const;
    float Elapsed() const;

  private:
    friend class TweenManager;
    struct State;
    explicit Tween(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> Lock() const { return state_.lock(); }
    std::weak_ptr<State> state_;
};

class TweenManager {
  public:
    // Moves a float from `from` to `to`; `apply` receives every new value.
    Tween To(float from, float to, float duration, std::function<void(float)> apply);
    Tween LocalMoveX(GameObject* target, float to, float duration);
    Tween LocalMoveY(GameObject* target, float to, float duration);
    Tween LocalRotate(GameObject* target, float toDegrees, float duration);
    Tween Scale(GameObject* target, float to, float duration);

    void Step(float scaledDelta);
    void KillAll();
    // Kills every tween bound to `target`.
    void Kill(GameObject* target, bool complete = false);
    size_t ActiveCount() const;

  private:
    Tween OnObject(GameObject* target, float from, float to, float duration,
                   std::function<void(GameObject&, float)> apply);
    std::vector<std::shared_ptr<Tween::State>> tweens_;
};

}  // namespace engine
