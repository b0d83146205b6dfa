/*
 * Holds a component's enabled state, named message handlers and requests for update calls, passing
 * those requests to the scene.
 */
#include "engine/scene/Component.hpp"

#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    // The flag changes before the hook runs, so the hook sees the new state. Before awakening, or
    // under an inactive object, only the flag changes.
    enabled_ = enabled;
    if (awoken_ && gameObject_ && gameObject_->activeInHierarchy()) {
        enabled ? OnEnable() : OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && IsAlive() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::AddMessageHandler(std::string name, std::function<void()> handler) {
    // A second handler with the same name replaces the first.
    messageHandlers_[std::move(name)] = std::move(handler);
}

bool Component::ReceiveMessage(const std::string& name) {
    auto it = messageHandlers_.find(name);
    if (it == messageHandlers_.end()) {
        return false;
    }
    auto handler = it->second;  // the handler may replace itself
    handler();
    return true;
}

void Component::WantUpdate() {
    if (wantsUpdate_) {
        return;
    }
    wantsUpdate_ = true;
    // Until the component is awoken and its object is in a scene, the request is only remembered
    // in the flag.
    if (awoken_ && gameObject_ && gameObject_->scene()) {
        gameObject_->scene()->RegisterUpdate(this);
    }
}

void Component::WantFixedUpdate() {
    if (wantsFixedUpdate_) {
        return;
    }
    wantsFixedUpdate_ = true;
    if (awoken_ && gameObject_ && gameObject_->scene()) {
        gameObject_->scene()->RegisterFixedUpdate(this);
    }
}

}  // namespace engine
