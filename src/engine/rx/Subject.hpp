// A synchronous stream: OnNext delivers to the subscribers present when it starts, in
// subscription order. A subscriber added during a delivery waits for the next value; one
// disposed during a delivery is skipped from then on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/rx/Disposable.hpp"

namespace engine {

struct Unit {};

template <class T>
class Subject {
  public:
    using Handler = std::function<void(const T&)>;

    Subject() : subs_(std::make_shared<List>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    Disposable Subscribe(Handler handler) {
        auto sub = std::make_shared<Sub>(Sub{std::move(handler), true});
        subs_->push_back(sub);
        std::weak_ptr<List> list = subs_;
        std::weak_ptr<Sub> weak = sub;
        return Disposable([list, weak] {
            auto s = weak.lock();
            if (!s) {
                return;
            }
            s->active = false;
            if (auto l = list.lock()) {
                std::erase(*l, s);
            }
        });
    }

    void OnNext(const T& value) {
        List snapshot = *subs_;
        for (const auto& s : snapshot) {
            if (s->active) {
                s->handler(value);
            }
        }
    }

    size_t SubscriberCount() const { return subs_->size(); }

  private:
    struct Sub {
        Handler handler;
        bool active;
    };
    using List = std::vector<std::shared_ptr<Sub>>;
    std::shared_ptr<List> subs_;
};

}  // namespace engine
