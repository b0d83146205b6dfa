// The application's side of the script seam: pictures through the running engine's renderer
// module and world-to-screen conversion through the main camera, for scripts and for
// --screenshot. Placing UI objects on screen needs UI rectangles, which this build does not
// have yet, so that call reports it cannot be done and the command fails on its line.
#pragma once

#include "engine/script/ScriptHost.hpp"

class AppScriptHost final : public engine::ScriptHost {
  public:
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) override;
    bool ScreenPointOfUIObject(engine::GameObject& object, engine::Vector2& out,
                               std::string& error) override;
    bool WorldToScreen(engine::Vector2 world, engine::Vector2& out, std::string& error) override;
};
