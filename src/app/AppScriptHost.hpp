// The application's side of the script seam: pictures, UI object centres and the camera's
// world-to-screen conversion, for scripts and for --screenshot. This build has no renderer,
// UI rectangles or camera yet, so each call reports that it cannot be done and the command
// fails on its line; the renderer fills these in over its own module.
#pragma once

#include "engine/script/ScriptHost.hpp"

class AppScriptHost final : public engine::ScriptHost {
  public:
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) override;
    bool ScreenPointOfUIObject(engine::GameObject& object, engine::Vector2& out,
                               std::string& error) override;
    bool WorldToScreen(engine::Vector2 world, engine::Vector2& out, std::string& error) override;
};
