// The Late phase of the frame for cameras: every live, enabled 2D camera controller moves once,
// after all updates and tweens, so it sees where its targets ended up this frame. Controllers
// sign themselves in when they awake; destroyed ones drop out on their own.
#pragma once

#include <vector>

#include "engine/Engine.hpp"
#include "engine/camera/CameraController2D.hpp"

namespace engine {

class CameraModule : public EngineModule {
  public:
    void Add(CameraController2D* controller) { controllers_.emplace_back(controller); }
    void LateUpdate() override;

  private:
    std::vector<Ref<CameraController2D>> controllers_;
};

}  // namespace engine
