// A second start on the same data folder cannot play, so it asks the running game to come
// forward instead: it leaves the file "blockfield.raise" in the folder, and the running game's
// window, which looks for that file about once a second, removes it and raises itself.
#pragma once

#include <filesystem>

#include "engine/Engine.hpp"

class RaiseOnRequest final : public engine::EngineModule {
  public:
    RaiseOnRequest(engine::Engine& engine, std::filesystem::path dataDir);

    // Leaves the request for the game running on `dataDir` and waits a moment for a window to
    // take it: true when one did (and is coming forward); else the request is withdrawn.
    static bool Request(const std::filesystem::path& dataDir);

    void LateUpdate() override;

  private:
    static constexpr const char* kFileName = "blockfield.raise";
    static constexpr int kFramesBetweenLooks = 30;

    engine::Engine& engine_;
    std::filesystem::path file_;
    int framesToLook_ = kFramesBetweenLooks;
};
