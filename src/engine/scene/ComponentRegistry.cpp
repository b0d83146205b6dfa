/*
 * Answers lookups against the maps that registration fills: a name gives a newly made component, a
 * component's dynamic type gives back its name, and a miss gives null or an empty string.
 */
#include "engine/scene/ComponentRegistry.hpp"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

Component* ComponentRegistry::Create(const std::string& name, GameObject& go) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second(go);
}

const std::string& ComponentRegistry::NameOf(const Component& component) const {
    static const std::string none;
    auto it = names_.find(std::type_index(typeid(component)));
    return it == names_.end() ? none : it->second;
}

}  // namespace engine
