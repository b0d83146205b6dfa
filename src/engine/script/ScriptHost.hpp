// What a script needs from the parts of the program that draw: pictures, where a UI object
// sits on screen, and the camera's world-to-screen conversion. The application implements it
// over its renderer and UI; each call either does its job or returns false with a reason,
// which the script reports as an error on its line (never a made-up answer).
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Math.hpp"

namespace engine {

class GameObject;

class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    // Draws the scene as it stands (what the last frame showed) and writes it as a PNG.
    virtual bool SaveScreenshot(const std::filesystem::path& file, std::string& error) = 0;
    // The centre of a UI object's rectangle in screen pixels (origin at the lower-left corner).
    virtual bool ScreenPointOfUIObject(GameObject& object, Vector2& out, std::string& error) = 0;
    // A world position through the main camera, in screen pixels (origin lower-left).
    virtual bool WorldToScreen(Vector2 world, Vector2& out, std::string& error) = 0;
};

}  // namespace engine
