/*
 * Keeps timers in an unsorted list and fires them in due order as game time advances. Cancelling
 * only marks an entry, and Advance removes marked ones at its end.
 */
#include "engine/rx/Scheduler.hpp"

#include <algorithm>

namespace engine {

Disposable Scheduler::Timer(float seconds, std::function<void()> action) {
    return Add(std::max(0.0f, seconds), 0.0, std::move(action));
}

Disposable Scheduler::Interval(float seconds, std::function<void()> action) {
    // A zero period would fire forever within one frame.
    double period = std::max(1e-3f, seconds);
    return Add(period, period, std::move(action));
}

Disposable Scheduler::Add(double delay, double period, std::function<void()> action) {
    auto entry =
        std::make_shared<Entry>(Entry{now_ + delay, period, nextOrder_++, std::move(action)});
    timers_.push_back(entry);
    // The handle holds the entry weakly, so disposing it after the timer or the scheduler is gone
    // does nothing.
    std::weak_ptr<Entry> weak = entry;
    return Disposable([weak] {
        if (auto e = weak.lock()) {
            e->cancelled = true;
        }
    });
}

void Scheduler::Advance(double scaledDelta) {
    double target = now_ + scaledDelta;
    // Timers added while firing start counting from the moment they were added.
    for (;;) {
        // Searches afresh after each action, since an action may add or cancel timers. From time
        // 0, Advance(2.5) fires a one-second interval at 1 and 2 and leaves it due at 3.
        std::shared_ptr<Entry> next;
        for (const auto& e : timers_) {
            if (!e->cancelled && e->due <= target + 1e-9 &&
                (!next || e->due < next->due || (e->due == next->due && e->order < next->order))) {
                next = e;
            }
        }
        if (!next) {
            break;
        }
        now_ = std::max(now_, next->due);
        if (next->period > 0.0) {
            next->due += next->period;
        } else {
            next->cancelled = true;
        }
        auto action = next->action;
        action();
    }
    now_ = target;
    std::erase_if(timers_, [](const auto& e) { return e->cancelled; });
}

}  // namespace engine
