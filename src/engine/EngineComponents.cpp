#include "engine/EngineComponents.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace engine {

void RegisterEngineComponents() {
    // Rendering, physics and UI components register here as those rooms add them.
    [[maybe_unused]] ComponentRegistry& registry = ComponentRegistry::Instance();
}

}  // namespace engine
