// Handles on subscriptions, timers and the like. Disposing is idempotent and safe at any time,
// including from inside the delivery it stops and after the source itself is gone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Disposable {
  public:
    Disposable() = default;
    explicit Disposable(std::function<void()> onDispose)
        : state_(std::make_shared<State>(State{std::move(onDispose), false})) {}

    void Dispose() {
        if (state_ && !state_->disposed) {
            state_->disposed = true;
            auto action = std::move(state_->onDispose);
            if (action) {
                action();
            }
        }
    }
    bool IsDisposed() const { return !state_ || state_->disposed; }

  private:
    struct State {
        std::function<void()> onDispose;
        bool disposed;
    };
    std::shared_ptr<State> state_;
};

// A group of disposables released together (a window's subscriptions while it is open, a
// creature's while it lives). After Dispose, anything added is disposed at once.
class CompositeDisposable {
  public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;

    void Add(Disposable d) {
        if (disposed_) {
            d.Dispose();
            return;
        }
        items_.push_back(std::move(d));
    }
    // Disposes everything held and stays usable.
    void Clear() {
        auto items = std::move(items_);
        items_.clear();
        for (auto& d : items) {
            d.Dispose();
        }
    }
    void Dispose() {
        disposed_ = true;
        Clear();
    }
    bool IsDisposed() const { return disposed_; }
    size_t Count() const { return items_.size(); }

  private:
    std::vector<Disposable> items_;
    bool disposed_ = false;
};

// Adds `d` to a group; reads as `AddTo(Timer(...), comp)`.
inline void AddTo(Disposable d, CompositeDisposable& group) {
    group.Add(std::move(d));
}

}  // namespace engine
