// The behaviour of the help window, which the window manager instantiates from the asset
// "UI_HelpMenu" under the main canvas and releases when it closes. Its back button closes it;
// the very first close ever is reported to analytics.
#pragma once

#include "engine/ui/Button.hpp"

class UIManager;
struct UserData;

class UI_HelpMenu : public engine::Component {
  public:
    engine::Ref<engine::Button> backButton;
    UserData* userdata = nullptr;
    UIManager* uIManager = nullptr;

    void Close();

    void Awake() override;
    void OnDestroy() override { backClick_.Dispose(); }
    void Fields(engine::FieldVisitor& v) override;

  private:
    engine::Disposable backClick_;
};
