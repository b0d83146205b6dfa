// Hooks a window's button to one of its steps for as long as the window keeps the
// subscription; a button the layout does not have is skipped.
#pragma once

#include "engine/rx/Disposable.hpp"
#include "engine/ui/Button.hpp"
#include "game/core/CallBack.hpp"

inline void OnClick(engine::Button* button, engine::CompositeDisposable& group, CallBack<> action) {
    if (button) {
        group.Add(button->onClick.Subscribe([action](engine::Unit) { action(); }));
    }
}
