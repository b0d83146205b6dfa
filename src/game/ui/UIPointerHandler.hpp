// Press-and-release hook for a UI control that acts at the moment it is pressed (the HUD's
// jump and attack buttons) instead of on a click. Either callback may be empty.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/ui/PointerEvents.hpp"
#include "game/core/CallBack.hpp"

class UIPointerHandler : public engine::Component, public engine::PointerHandler {
  public:
    CallBack<> downCallBack;
    CallBack<> upCallBack;

    void OnPointerDown(const engine::PointerEvent&) override {
        if (downCallBack) {
            downCallBack();
        }
    }
    void OnPointerUp(const engine::PointerEvent&) override {
        if (upCallBack) {
            upCallBack();
        }
    }
};
