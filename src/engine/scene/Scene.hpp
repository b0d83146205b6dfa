// The one scene of a run: an invisible root that owns the top-level objects, the graveyard of
// objects destroyed this frame, and the lists of components that asked for per-frame and
// per-step calls. Instantiating a document builds the whole tree, reads every field, resolves
// references, and only then awakes the new components in tree order.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

class TemplateLibrary;

class Scene {
  public:
    explicit Scene(TemplateLibrary* templates = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Copies an object (a template or a live object) under `parent` (null: top level).
    GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
    // The copy stands at `worldPosition` before it awakes: its collider is made there, once.
    GameObject* Instantiate(const GameObject* original, GameObject* parent, Vector3 worldPosition);
    // Builds a document node under `parent`.
    GameObject* InstantiateDocument(const Json& node, GameObject* parent = nullptr);

    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Frees what was destroyed; the engine calls this at the end of every frame.
    void FlushDestroyed();

    std::vector<GameObject*> rootObjects() const { return root_->children(); }
    // First object with this name anywhere in the scene, depth first; or a '/'-separated path
    // from the top level when the name holds a '/'.
    GameObject* Find(std::string_view nameOrPath) const;

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* top : root_->children()) {
            top->GetComponentsInChildren<T>(out, includeInactive);
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        auto all = FindObjectsOfType<T>();
        return all.empty() ? nullptr : all.front();
    }

    void RunUpdates();
    void RunFixedUpdates();
    // Calls a hook on every live, awoken component (application pause / quit).
    void Broadcast(const std::function<void(Component&)>& hook);

    TemplateLibrary* templates() const { return templates_; }
    GameObject* root() const { return root_.get(); }

  private:
    friend class GameObject;
    friend class Component;
    friend class DocumentBuilder;

    bool IsBuilding() const { return !buildStack_.empty(); }
    void ComponentAttached(Component* c);
    void AwakeComponent(Component* c);
    void RegisterUpdate(Component* c);
    void RegisterFixedUpdate(Component* c);
    static void RunList(std::vector<Ref<Component>>& list, bool fixed);

    TemplateLibrary* templates_;
    std::unique_ptr<GameObject> root_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<std::vector<Component*>*> buildStack_;
    std::vector<Ref<Component>> updateList_;
    std::vector<Ref<Component>> fixedUpdateList_;
};

}  // namespace engine
