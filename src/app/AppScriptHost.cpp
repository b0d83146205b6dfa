#include "app/AppScriptHost.hpp"

#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"

bool AppScriptHost::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    error = "cannot write " + file.string() + ": this build has no renderer";
    return false;
}

bool AppScriptHost::ScreenPointOfUIObject(engine::GameObject& object, engine::Vector2& out,
                                          std::string& error) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) {
        error = "'" + object.name() + "' is not a UI object (it has no RectTransform)";
        return false;
    }
    if (!rt->canvas()) {
        error = "'" + object.name() + "' is on no canvas";
        return false;
    }
    out = rt->screenRect().center();
    return true;
}

bool AppScriptHost::WorldToScreen(engine::Vector2, engine::Vector2&, std::string& error) {
    error = "cannot convert a world point to the screen: this build has no camera";
    return false;
}
