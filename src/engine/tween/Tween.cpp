/*
 * Moves float values along ease curves over time and hands the results to callbacks. TweenManager
 * owns the states through tweens_, while a Tween is only a weak handle, so its setters do nothing
 * once the state is gone. To() makes a state, the object helpers reach it through OnObject(), and
 * Step() advances the live states, applies their values and ends or restarts their cycles.
 * Tween::Kill() leaves its state in the list, marked dead, for Step() to remove.
 */
#include "engine/tween/Tween.hpp"

#include <cstdint>
// tweeny's easing header uses fixed-width types without including their header.
#include <tweeny/easing.h>

#include <algorithm>

namespace engine {

struct Tween::State {
    float from = 0;
    float to = 0;
    float duration = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    int cyclesDone = 0;
    LoopType loopType = LoopType::Restart;
    // Tells a tween that never had a target from one whose target is gone; `target` alone tests
    // false for both.
    bool hasTarget = false;
    Ref<GameObject> target;
    std::function<void(float)> apply;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    bool dead = false;
};

float Evaluate(Ease ease, float t) {
    using E = tweeny::easing;
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            // Pins the start to exactly 0, since the usual curve 2^(10(t-1)) still gives about
            // 0.001 at t = 0. OutExpo pins its end the same way.
            return t <= 0.0f ? 0.0f : E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce:
            return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return E::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return E::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutElastic:
            return E::elasticInOut.run(t, 0.0f, 1.0f);
    }
    return t;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto s = Lock()) {
        s->ease = ease;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto s = Lock()) {
        // Zero cycles become one; any negative count runs without end, as Step() tests for loops <
        // 0.
        s->loops = loops == 0 ? 1 : loops;
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetTarget(GameObject* target) {
    if (auto s = Lock()) {
        s->target = target;
        s->hasTarget = target != nullptr;
    }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto s = Lock()) {
        s->onUpdate = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto s = Lock()) {
        s->onComplete = std::move(callback);
    }
    return *this;
}

void Tween::Kill(bool complete) {
    auto s = Lock();
    if (!s || s->dead) {
        return;
    }
    // Marked before the callbacks run, so one that kills this tween again returns at once and
    // OnComplete does not run twice.
    s->dead = true;
    if (complete) {
        // A bound tween whose target is gone gets no final value, yet its OnComplete still runs.
        if (!s->hasTarget || s->target) {
            s->apply(s->to);
        }
        if (s->onComplete) {
            s->onComplete();
        }
    }
}

bool Tween::IsActive() const {
    auto s = Lock();
    return s && !s->dead;
}

float Tween::Elapsed() const {
    auto s = Lock();
    return s ? s->elapsed : 0.0f;
}

Tween TweenManager::To(float from, float to, float duration, std::function<void(float)> apply) {
    auto s = std::make_shared<Tween::State>();
    s->from = from;
    s->to = to;
    s->duration = duration;
    s->apply = std::move(apply);
    tweens_.push_back(s);
    return Tween(s);
}

Tween TweenManager::OnObject(GameObject* target, float from, float to, float duration,
                             std::function<void(GameObject&, float)> apply) {
    Ref<GameObject> ref = target;
    return To(from, to, duration,
              [ref, apply = std::move(apply)](float v) {
                  if (GameObject* go = ref.Get()) {
                      apply(*go, v);
                  }
              })
        .SetTarget(target);
}

// `target` must not be null: the start is read from it here, when the tween is made, not at its
// first step. The other axes are read afresh for each value, so X and Y moves can run on one
// object together.
Tween TweenManager::LocalMoveX(GameObject* target, float to, float duration) {
    return OnObject(target, target->localPosition().x, to, duration, [](GameObject& go, float v) {
        Vector3 p = go.localPosition();
        go.SetLocalPosition({v, p.y, p.z});
    });
}

Tween TweenManager::LocalMoveY(GameObject* target, float to, float duration) {
    return OnObject(target, target->localPosition().y, to, duration, [](GameObject& go, float v) {
        Vector3 p = go.localPosition();
        go.SetLocalPosition({p.x, v, p.z});
    });
}

// Plain numbers are interpolated, with no shortest way round: from 350 to 10 the values fall
// through 180.
Tween TweenManager::LocalRotate(GameObject* target, float toDegrees, float duration) {
    return OnObject(target, target->localRotation(), toDegrees, duration,
                    [](GameObject& go, float v) { go.SetLocalRotation(v); });
}

Tween TweenManager::Scale(GameObject* target, float to, float duration) {
    return OnObject(target, target->localScale().x, to, duration, [](GameObject& go, float v) {
        go.SetLocalScale({v, v, go.localScale().z});
    });
}

void TweenManager::Step(float scaledDelta) {
    // Tweens started by a callback of this step begin moving on the next one.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // Holds its own reference, since a callback may start a tween and make the vector
        // reallocate.
        std::shared_ptr<Tween::State> s = tweens_[i];
        if (s->dead) {
            continue;
        }
        if (s->hasTarget && !s->target) {
            s->dead = true;
            continue;
        }
        s->elapsed += scaledDelta;
        // A duration of zero or less reaches its end on the first step, even when scaledDelta is
        // 0.
        bool cycleDone = s->duration <= 0.0f || s->elapsed >= s->duration;
        float t = s->duration <= 0.0f ? 1.0f : std::min(1.0f, s->elapsed / s->duration);
        // Odd Yoyo cycles run the curve back in time. Going from 0 to 10 with OutQuad, a quarter
        // into the second cycle t is 0.25, the curve is read at 0.75 and gives 0.9375, so 9.375 is
        // applied.
        bool backwards = s->loopType == LoopType::Yoyo && (s->cyclesDone % 2 == 1);
        float k = Evaluate(s->ease, backwards ? 1.0f - t : t);
        s->apply(s->from + (s->to - s->from) * k);
        if (s->onUpdate) {
            s->onUpdate();
        }
        // apply or onUpdate may have killed the tween, which then must not complete.
        if (cycleDone && !s->dead) {
            ++s->cyclesDone;
            if (s->loops < 0 || s->cyclesDone < s->loops) {
                // Time past the end carries into the next cycle: with a duration of 0.5 and 0.6
                // elapsed, it starts at 0.1. One step ends at most one cycle.
                s->elapsed = s->duration > 0.0f ? s->elapsed - s->duration : 0.0f;
            } else {
                s->dead = true;
                if (s->onComplete) {
                    s->onComplete();
                }
            }
        }
    }
    // Removal waits until the loop is over, because erasing inside it would shift the indexes.
    std::erase_if(tweens_, [](const auto& s) { return s->dead; });
}

void TweenManager::KillAll() {
    for (auto& s : tweens_) {
        s->dead = true;
    }
    tweens_.clear();
}

void TweenManager::Kill(GameObject* target, bool complete) {
    for (auto& s : tweens_) {
        // The hasTarget test keeps unbound tweens out of the match, even for a null `target`.
        if (s->hasTarget && s->target.Get() == target) {
            Tween(s).Kill(complete);
        }
    }
}

size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->dead; }));
}

}  // namespace engine
