// Maps component type names (as written in documents) to factories, and back. Rooms register
// their components explicitly at start-up, so nothing depends on static-initialiser order.
#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/scene/GameObject.hpp"

namespace engine {

class ComponentRegistry {
  public:
    static ComponentRegistry& Instance();

    template <class T>
    void Register(const std::string& name) {
        factories_[name] = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
        names_[std::type_index(typeid(T))] = name;
    }

    bool Has(const std::string& name) const { return factories_.contains(name); }
    Component* Create(const std::string& name, GameObject& go) const;
    // The registered name of a component's dynamic type; empty when unregistered.
    const std::string& NameOf(const Component& component) const;

  private:
    std::unordered_map<std::string, std::function<Component*(GameObject&)>> factories_;
    std::unordered_map<std::type_index, std::string> names_;
};

}  // namespace engine
