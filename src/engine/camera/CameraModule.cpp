#include "engine/camera/CameraModule.hpp"

#include <algorithm>

namespace engine {

void CameraModule::LateUpdate() {
    std::erase_if(controllers_, [](const Ref<CameraController2D>& c) { return !c; });
    const float dt = Time::deltaTime();
    // A controller that awakes during this pass moves from the next frame on.
    const size_t count = controllers_.size();
    for (size_t i = 0; i < count; ++i) {
        CameraController2D* controller = controllers_[i].Get();
        if (controller && controller->isActiveAndEnabled()) {
            controller->Move(dt);
        }
    }
}

}  // namespace engine
