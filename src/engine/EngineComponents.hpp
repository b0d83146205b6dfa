// Registers the engine's own components with the component registry.
#pragma once

namespace engine {
void RegisterEngineComponents();
}
