#include "game/ui/UI_Confirm.hpp"

#include "engine/scene/Fields.hpp"
#include "game/ui/WindowHooks.hpp"

void UI_Confirm::Fields(engine::FieldVisitor& v) {
    UIBase::Fields(v);
    v.Field("continueButton", continueButton);
    v.Field("backButton", backButton);
}

void UI_Confirm::Init() {
    UIBase::Init();
    HookButton(buttons_, continueButton, [this] { ContinueOnClick(); });
    HookButton(buttons_, backButton, [this] { CloseSelf(); });
}

void UI_Confirm::ContinueOnClick() {
    if (continueCallBack) {
        // Cleared before the window closes, so the action cannot run twice.
        CallBack<> action = std::move(continueCallBack);
        continueCallBack = nullptr;
        action();
    }
    CloseWindows<UI_Confirm>();
}

void UI_Confirm::CloseSelf() {
    CloseWindows<UI_Confirm>();
}

void UI_Confirm::OnClose() {
    UIBase::OnClose();
    continueCallBack = nullptr;
}

void UI_Confirm::OnDestroy() {
    buttons_.Dispose();
    UIBase::OnDestroy();
}
