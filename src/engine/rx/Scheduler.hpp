// Per-frame and per-physics-step streams, and timers on scaled game time. The engine advances
// the scheduler once per frame after the per-frame stream; a time scale of 0 holds every timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/rx/Disposable.hpp"
#include "engine/rx/Subject.hpp"

namespace engine {

class Scheduler {
  public:
    Subject<Unit>& everyUpdate() { return everyUpdate_; }
    Subject<Unit>& everyFixedUpdate() { return everyFixedUpdate_; }

    // Runs `action` once, `seconds` of scaled time from now.
    Disposable Timer(float seconds, std::function<void()> action);
    // Runs `action` every `seconds` of scaled time, the first time one period from now.
    Disposable Interval(float seconds, std::function<void()> action);

    // Fires the timers that fall due within `scaledDelta`, in due order.
    void Advance(double scaledDelta);
    double now() const { return now_; }
    size_t PendingTimers() const { return timers_.size(); }

  private:
    struct Entry {
        double due;
        double period;  // 0 for one-shot
        uint64_t order;
        std::function<void()> action;
        bool cancelled = false;
    };
    Disposable Add(double delay, double period, std::function<void()> action);

    Subject<Unit> everyUpdate_;
    Subject<Unit> everyFixedUpdate_;
    std::vector<std::shared_ptr<Entry>> timers_;
    double now_ = 0.0;
    uint64_t nextOrder_ = 0;
};

}  // namespace engine
