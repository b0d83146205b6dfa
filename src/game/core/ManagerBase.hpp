// Managers are scene components that own scene objects. The launcher finds them in the scene,
// runs their Init after the services', and their OnStart after every service's OnStart.
#pragma once

#include "engine/scene/Component.hpp"

class ManagerBase : public engine::Component {
  public:
    virtual void Init() {}
    virtual void OnStart() {}
};
