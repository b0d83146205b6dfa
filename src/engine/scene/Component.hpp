// A component is behaviour attached to a GameObject. The engine calls its virtual hooks; game
// classes override them. Fields that a scene document sets (and a copy or a dump carries) are
// declared once in Fields(), which serves reading, writing and copying alike.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Object.hpp"

namespace engine {

class GameObject;
class FieldVisitor;
struct Collision2D;
class Collider2D;

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Called once after the component exists and (for document objects) all fields are read.
    virtual void Awake() {}
    virtual void OnDestroy() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Per-frame and per-physics-step hooks; only run for components that asked for them.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    // This object's world transform changed (its own move, or an ancestor's, or re-parenting).
    virtual void OnTransformChanged() {}

    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerStay2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}

    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    // The serialized fields of this component (see FieldVisitor).
    virtual void Fields(FieldVisitor&) {}

    // Engine messages (from the platform side, or a script) call handlers by name.
    void AddMessageHandler(std::string name, std::function<void()> handler);
    bool ReceiveMessage(const std::string& name);

    // Whether its class overrides any collision (trigger) hook. The physics world hands contacts
    // only to components that do: most components of a block or a creature never listen, and
    // the base hooks do nothing. Known from the class that AddComponent makes.
    bool hearsCollisions() const { return hearsCollisions_; }
    bool hearsTriggers() const { return hearsTriggers_; }
    // A hook named through a class that does not override it still has Component's type; one
    // that cannot be named here (a private override) counts as overridden.
    using CollisionHook = void (Component::*)(const Collision2D&);
    using TriggerHook = void (Component::*)(Collider2D*);
    template <class T>
    static constexpr bool kHearsCollisions = !(requires {
        requires std::same_as<decltype(&T::OnCollisionEnter2D), CollisionHook>;
        requires std::same_as<decltype(&T::OnCollisionStay2D), CollisionHook>;
        requires std::same_as<decltype(&T::OnCollisionExit2D), CollisionHook>;
    });
    template <class T>
    static constexpr bool kHearsTriggers = !(requires {
        requires std::same_as<decltype(&T::OnTriggerEnter2D), TriggerHook>;
        requires std::same_as<decltype(&T::OnTriggerStay2D), TriggerHook>;
        requires std::same_as<decltype(&T::OnTriggerExit2D), TriggerHook>;
    });

  protected:
    // Ask for Update()/FixedUpdate() calls; done in the constructor or Awake.
    void WantUpdate();
    void WantFixedUpdate();

  private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool wantsUpdate_ = false;
    bool wantsFixedUpdate_ = false;
    bool awoken_ = false;
    bool hearsCollisions_ = true;
    bool hearsTriggers_ = true;
    // On the scene's update lists; a component is on each list at most once.
    bool inUpdateList_ = false;
    bool inFixedUpdateList_ = false;
    std::unordered_map<std::string, std::function<void()>> messageHandlers_;
};

}  // namespace engine
