#include "app/AppScriptHost.hpp"

#include "engine/scene/GameObject.hpp"

bool AppScriptHost::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    error = "cannot write " + file.string() + ": this build has no renderer";
    return false;
}

bool AppScriptHost::ScreenPointOfUIObject(engine::GameObject& object, engine::Vector2&,
                                          std::string& error) {
    error = "cannot place '" + object.name() + "' on screen: this build has no UI rectangles";
    return false;
}

bool AppScriptHost::WorldToScreen(engine::Vector2, engine::Vector2&, std::string& error) {
    error = "cannot convert a world point to the screen: this build has no camera";
    return false;
}
