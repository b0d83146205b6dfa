#include "app/AppScriptHost.hpp"

#include "engine/Engine.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/GameObject.hpp"

bool AppScriptHost::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    auto* renderer = engine::Engine::Current().GetModule<engine::Renderer>();
    if (!renderer) {
        error = "cannot write " + file.string() + ": this run has no renderer";
        return false;
    }
    return renderer->SaveScreenshot(file, error);
}

bool AppScriptHost::ScreenPointOfUIObject(engine::GameObject& object, engine::Vector2&,
                                          std::string& error) {
    error = "cannot place '" + object.name() + "' on screen: this build has no UI rectangles";
    return false;
}

bool AppScriptHost::WorldToScreen(engine::Vector2 world, engine::Vector2& out, std::string& error) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        error = "cannot convert a world point to the screen: the scene has no enabled camera";
        return false;
    }
    out = camera->WorldToScreenPoint(world);
    return true;
}
