#include "engine/EngineComponents.hpp"

#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/ComponentRegistry.hpp"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<Camera>("Camera");
    registry.Register<SpriteRenderer>("SpriteRenderer");
}

}  // namespace engine
