/*
 * Answers three requests by finding the engine object that can serve them and passing the work on.
 * When that object is missing, the method returns false with a readable reason in error and leaves
 * the output point untouched.
 */
#include "app/AppScriptHost.hpp"

#include "engine/Engine.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"

bool AppScriptHost::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    auto* renderer = engine::Engine::Current().GetModule<engine::Renderer>();
    if (!renderer) {
        error = "cannot write " + file.string() + ": this run has no renderer";
        return false;
    }
    // The renderer's own failure and message pass through unchanged.
    return renderer->SaveScreenshot(file, error);
}

bool AppScriptHost::ScreenPointOfUIObject(engine::GameObject& object, engine::Vector2& out,
                                          std::string& error) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) {
        error = "'" + object.name() + "' is not a UI object (it has no RectTransform)";
        return false;
    }
    // Having a RectTransform is not enough: the object must also belong to a canvas before its
    // screen rectangle is used.
    if (!rt->canvas()) {
        error = "'" + object.name() + "' is on no canvas";
        return false;
    }
    // The centre stands for the whole object: a rectangle spanning x 100 to 300 gives x 200.
    out = rt->screenRect().center();
    return true;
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
