/*
 * Carries objects and components through their life in a scene: creation, awakening, per-frame
 * calls, destruction and release. New components are awoken at once, or queued while a build is
 * under way, and join the update lists if they ask to. Destroy runs the hooks and moves the owner
 * pointers to a graveyard, so memory stays valid until FlushDestroyed. The update lists hold Ref
 * handles, which let a pass skip components that have died since they registered.
 */
#include "engine/scene/Scene.hpp"

#include <algorithm>

#include "engine/scene/Document.hpp"

namespace engine {

Scene::Scene(TemplateLibrary* templates)
    : templates_(templates), root_(std::make_unique<GameObject>("<scene>")) {
    // The root is not made by CreateGameObject, so its scene is set by hand; SetParent would
    // otherwise refuse moves to the top level.
    root_->scene_ = this;
}

Scene::~Scene() {
    // Destroying each top-level object first lets OnDestroy hooks run while the root and the lists
    // still exist.
    for (GameObject* top : root_->children()) {
        Destroy(top);
    }
    FlushDestroyed();
}

GameObject* Scene::CreateGameObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = owned.get();
    raw->scene_ = this;
    GameObject* p = parent ? parent : root_.get();
    p->AdoptChild(std::move(owned), p);
    return raw;
}

GameObject* Scene::Instantiate(const GameObject* original, GameObject* parent) {
    if (!original) {
        return nullptr;
    }
    return DocumentBuilder::Instantiate(*this, *original, parent ? parent : root_.get());
}

GameObject* Scene::Instantiate(const GameObject* original, GameObject* parent,
                               Vector3 worldPosition) {
    if (!original) {
        return nullptr;
    }
    return DocumentBuilder::Instantiate(*this, *original, parent ? parent : root_.get(),
                                        &worldPosition);
}

GameObject* Scene::InstantiateDocument(const Json& node, GameObject* parent) {
    return DocumentBuilder::Build(*this, node, parent ? parent : root_.get());
}

namespace {

// Lists parents before their children, which is also the order in which OnDestroy runs.
void CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (size_t i = 0; i < o->childCount(); ++i) {
        CollectSubtree(o->GetChild(i), out);
    }
}

}  // namespace

void Scene::Destroy(GameObject* object) {
    if (!object || !object->IsAlive() || object == root_.get() || object->scene_ != this) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // Mark first so that a Destroy of the same object from an OnDestroy hook is a no-op.
    for (GameObject* o : subtree) {
        o->MarkDead();
    }
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // Checked again for each component, because an earlier hook may have destroyed it.
            if (c->IsAlive() && c->awoken_) {
                c->OnDestroy();
            }
        }
    }
    // Collected again because hooks may have changed the tree. Components are marked dead only
    // after all the hooks, so a hook can still look up its neighbours.
    subtree.clear();
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            c->MarkDead();
        }
    }
    if (object->parent_) {
        graveyard_.push_back(object->parent_->DetachChild(object));
    }
}

void Scene::Destroy(Component* component) {
    if (!component || !component->IsAlive()) {
        return;
    }
    GameObject* owner = component->gameObject_;
    if (component->awoken_) {
        component->OnDestroy();
    }
    component->MarkDead();
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [component](const auto& c) { return c.get() == component; });
    if (it != list.end()) {
        componentGraveyard_.push_back(std::move(*it));
        list.erase(it);
        // Remembered lookups hold raw pointers, and GetComponent reads IsAlive through them; they
        // must go before the component is freed.
        owner->found_.clear();
        ++GameObject::componentChanges_;
    }
}

void Scene::FlushDestroyed() {
    // Freeing can run destructors that destroy more; loop until nothing is left.
    while (!graveyard_.empty() || !componentGraveyard_.empty()) {
        // Moving the lists into locals lets destructors add to the members safely. The locals are
        // freed at the end of each turn, components before objects.
        auto objects = std::move(graveyard_);
        auto components = std::move(componentGraveyard_);
        graveyard_.clear();
        componentGraveyard_.clear();
    }
    // Destroy leaves entries in the update lists; they are dropped here, after the freeing.
    auto dead = [](const Ref<Component>& r) { return !r; };
    std::erase_if(updateList_, dead);
    std::erase_if(fixedUpdateList_, dead);
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        if (nameOrPath.starts_with('/')) {
            // Without this, GameObject::Find would look for a child with an empty name. "/A"
            // becomes "A" and matches top-level objects only, while a plain "A" is searched for at
            // any depth.
            nameOrPath.remove_prefix(1);
        }
        return root_->Find(nameOrPath);
    }
    return root_->FindInChildren(nameOrPath);
}

void Scene::ComponentAttached(Component* c) {
    if (IsBuilding()) {
        // Goes to the innermost build's list, so nested builds keep their components apart.
        buildStack_.back()->push_back(c);
    } else {
        AwakeComponent(c);
    }
}

void Scene::AwakeComponent(Component* c) {
    if (c->awoken_ || !c->IsAlive()) {
        return;
    }
    // Set before the call, so that a nested request from inside Awake returns at once.
    c->awoken_ = true;
    c->Awake();
    // Read after Awake, so a wish to be updated that is set there still counts.
    if (c->wantsUpdate_) {
        RegisterUpdate(c);
    }
    if (c->wantsFixedUpdate_) {
        RegisterFixedUpdate(c);
    }
}

void Scene::RegisterUpdate(Component* c) {
    // The flag prevents a second entry, which would mean two Update calls per pass.
    if (!c->inUpdateList_) {
        c->inUpdateList_ = true;
        updateList_.emplace_back(c);
    }
}
void Scene::RegisterFixedUpdate(Component* c) {
    if (!c->inFixedUpdateList_) {
        c->inFixedUpdateList_ = true;
        fixedUpdateList_.emplace_back(c);
    }
}

void Scene::RunList(std::vector<Ref<Component>>& list, bool fixed) {
    // Components registered during this pass wait for the next one.
    size_t count = list.size();
    // Indexed because registering during the pass may reallocate the list; the second bound covers
    // a list that has shrunk.
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        Component* c = list[i].Get();
        if (c && c->isActiveAndEnabled()) {
            fixed ? c->FixedUpdate() : c->Update();
        }
    }
}

void Scene::RunUpdates() {
    RunList(updateList_, false);
}
void Scene::RunFixedUpdates() {
    RunList(fixedUpdateList_, true);
}

void Scene::Broadcast(const std::function<void(Component&)>& hook) {
    std::vector<Component*> all;
    for (GameObject* top : root_->children()) {
        top->GetComponentsInChildren<Component>(all, true);
    }
    // Handles instead of raw pointers, since one hook may destroy components that come later in
    // the list.
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs) {
        if (Component* c = r.Get(); c && c->awoken_) {
            hook(*c);
        }
    }
}

}  // namespace engine
