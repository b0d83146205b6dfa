// A node of the scene tree: name, active flag, layer, transform and components.
// Children are owned by their parent; Destroy moves a subtree to the scene's graveyard, where
// it stays until the end of the frame. Objects outside any scene (templates loaded from
// documents) are never awoken and serve only as originals for Instantiate.
//
// The world matrix is kept until the object or an ancestor moves (a move marks the whole
// subtree stale), and each component class asked for is remembered per object until a
// component joins it: a frame reads both far more often than either changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Scene;

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    static Affine2 TRS(Vector2 t, float degrees, Vector2 s);
};

class GameObject : public Object {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // --- Transform ---
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    float localRotation() const { return localRotation_; }  // degrees about z
    void SetLocalRotation(float degrees);
    Vector3 position() const;  // world
    void SetPosition(Vector3 world);
    float rotation() const;               // world degrees about z
    Vector2 lossyScale() const;           // world scale (sign shows mirroring)
    const Affine2& localToWorld() const;  // full world matrix
    Vector2 TransformPoint(Vector2 local) const { return localToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const;

    // --- Hierarchy ---
    GameObject* parent() const;  // null for top-level objects
    // Moves this object under `parent` (null: top level of its scene), appended as last child.
    void SetParent(GameObject* parent, bool keepWorldPosition = false);
    // Moves each object, in order, under `parent` and puts it at `localPosition` there, as
    // SetParent and SetLocalPosition one after the other would, but with one pass over each
    // former parent's children: a world root handing back a chunk of blocks closes a thousand
    // gaps among its children at once, not one by one.
    static void MoveAll(const std::vector<GameObject*>& objects, GameObject* parent,
                        Vector3 localPosition);
    size_t childCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const;
    std::vector<GameObject*> children() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A direct child by name, or a path of names separated by '/'.
    GameObject* Find(std::string_view path) const;
    // First object of that name anywhere below (depth first).
    GameObject* FindInChildren(std::string_view name) const;
    bool IsChildOf(const GameObject* ancestor) const;
    // Slash-separated names from the top level down.
    std::string Path() const;

    // A new empty child; in a scene it is a scene object, under a template a template object.
    GameObject* CreateChild(std::string name = "GameObject");

    Scene* scene() const { return scene_; }
    bool IsTemplate() const { return scene_ == nullptr; }

    // --- Components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        raw->hearsCollisions_ = Component::kHearsCollisions<T>;
        raw->hearsTriggers_ = Component::kHearsTriggers<T>;
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        const void* key = &componentKey_<T>;
        for (const Found& found : found_) {
            if (found.key == key && (!found.component || found.component->IsAlive())) {
                return static_cast<T*>(found.component);
            }
        }
        T* t = FindComponent<T>();
        Remember(key, t);
        return t;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) {
                out.push_back(t);
            }
        }
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy() || IsTemplate()) {
            if (T* own = GetComponent<T>()) {
                return own;
            }
        }
        for (const auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !active_ && !IsTemplate()) {
            return;
        }
        for (T* t : GetComponents<T>()) {
            out.push_back(t);
        }
        for (const auto& child : children_) {
            child->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Grows whenever a component joins or leaves any object, so that what is worked out from
    // components (who listens to contacts) knows when to look again.
    static uint64_t componentChanges() { return componentChanges_; }

    // Calls the named message handler on every component; false when none has it.
    bool SendMessage(const std::string& message);

  private:
    friend class Scene;
    // One address per component class: the key under which a lookup is remembered.
    template <class T>
    static inline char componentKey_ = 0;
    struct Found {
        const void* key;
        Component* component;  // null: the object has none
    };
    template <class T>
    T* FindComponent() const {
        for (const auto& c : components_) {
            if (c->IsAlive()) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    void Remember(const void* key, Component* component) const;
    void InvalidateWorld();
    void Attach(std::unique_ptr<Component> component);
    void NotifyTransformChanged();
    void NotifyActiveChanged(bool nowActive);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void AdoptChild(std::unique_ptr<GameObject> child, GameObject* self);
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    int layer_ = 0;
    bool active_ = true;
    Vector3 localPosition_{};
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    float localRotation_ = 0.0f;
    GameObject* parent_ = nullptr;  // the scene root for top-level objects
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // A remembered answer whose component has died is looked up again.
    mutable std::vector<Found> found_;
    mutable Affine2 world_;
    mutable bool worldStale_ = true;
    // Index among its siblings when it was put there (later moves may leave it stale).
    size_t siblingHint_ = 0;
    bool moving_ = false;  // picked by MoveAll
    static inline uint64_t componentChanges_ = 1;
};

// Removes the object (and its subtree) from the scene now; frees it at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace engine
