/*
 * Keeps a tree of owning nodes consistent while they move, switch on and off and gain components.
 * The transform setters write a local value and then run NotifyTransformChanged, which marks the
 * subtree stale and tells its awoken components; localToWorld rebuilds a matrix only when it is
 * next read. Moving a node passes its unique_ptr from one parent's list to another's, and hooks
 * run only once the node is in its new place. Activity is never stored for the whole chain:
 * callers compare activeInHierarchy before and after a change and announce a difference.
 */
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <numbers>

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

// Applies `o` first and this transform second, so parent * local maps local points outwards. With
// this = move by (10, 0) and o = scale by 2, the point (1, 0) becomes (12, 0).
Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    // An axis scaled to zero leaves nothing to invert, so the identity is returned instead of
    // dividing by zero. Very small scales count too: 1e-7 on both axes gives a determinant of
    // 1e-14.
    if (std::fabs(det) < 1e-12f) {
        return {};
    }
    float inv = 1.0f / det;
    Affine2 r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    // The translation needs the inverted linear part, so it is filled in last. For scale 2 and tx
    // 10, r.a is 0.5 and r.tx is -5, which takes 14 back to 2.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Affine2 Affine2::TRS(Vector2 t, float degrees, Vector2 s) {
    float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(rad);
    float sn = std::sin(rad);
    // Scale acts first, then rotation, then translation. At 90 degrees with scale (2, 1), the
    // point (1, 0) lands at about (0, 2) before `t` is added.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go before children so that their destructors still see a whole subtree.
    components_.clear();
    children_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->active_) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) {
        return;
    }
    // Read before the flag is written. Under an inactive ancestor both readings are false, so
    // toggling the flag there sends no hooks.
    bool before = activeInHierarchy();
    active_ = active;
    bool after = activeInHierarchy();
    if (before != after) {
        NotifyActiveChanged(after);
    }
}

void GameObject::NotifyActiveChanged(bool nowActive) {
    for (const auto& c : components_) {
        if (c->awoken_ && c->enabled_ && c->IsAlive()) {
            nowActive ? c->OnEnable() : c->OnDisable();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        // A child switched off by its own flag was inactive before and still is, so its whole
        // subtree is skipped.
        if (children_[i]->active_) {
            children_[i]->NotifyActiveChanged(nowActive);
        }
    }
}

void GameObject::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    NotifyTransformChanged();
}

void GameObject::SetLocalScale(Vector3 s) {
    localScale_ = s;
    NotifyTransformChanged();
}

void GameObject::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    NotifyTransformChanged();
}

// The result refers to the cached member, whose contents change at the next rebuild; copy it to
// keep a snapshot.
const Affine2& GameObject::localToWorld() const {
    if (worldStale_) {
        Affine2 local = Affine2::TRS(localPosition_.xy(), localRotation_, localScale_.xy());
        // Asking the parent through the same function refreshes stale ancestors on the way. A
        // parent at x 10 with scale 2 and a child at local x 3 give a tx of 16.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldStale_ = false;
    }
    return world_;
}

// Only marks, without telling components; SetParent and MoveAll send the transform notification
// themselves afterwards.
void GameObject::InvalidateWorld() {
    // A stale object's subtree is stale already: only a fresh one has fresh children.
    if (worldStale_) {
        return;
    }
    worldStale_ = true;
    for (const auto& child : children_) {
        child->InvalidateWorld();
    }
}

// x and y go through the parent's matrix, while z is a plain sum up the chain that scale does not
// touch: 1 under 2 under 5 gives 8.
Vector3 GameObject::position() const {
    Vector2 p = parent_ ? parent_->localToWorld().Apply(localPosition_.xy()) : localPosition_.xy();
    float z = localPosition_.z;
    for (const GameObject* o = parent_; o; o = o->parent_) {
        z += o->localPosition_.z;
    }
    return {p.x, p.y, z};
}

void GameObject::SetPosition(Vector3 world) {
    // Inverts what position() does. With a parent at x 10 and scale 2, world x 16 becomes local x
    // 3. A parent scaled to zero inverts to the identity, so the world value is then used as the
    // local one.
    Vector2 local = parent_ ? parent_->localToWorld().Inverse().Apply(world.xy()) : world.xy();
    float parentZ = parent_ ? parent_->position().z : 0.0f;
    SetLocalPosition({local.x, local.y, world.z - parentZ});
}

// A plain sum that is not wrapped to one turn: 270 under 180 gives 450.
float GameObject::rotation() const {
    float r = localRotation_;
    for (const GameObject* o = parent_; o; o = o->parent_) {
        r += o->localRotation_;
    }
    return r;
}

// Multiplies the scales axis by axis and leaves rotation out. Two mirrored levels cancel: -1 times
// -1 gives 1.
Vector2 GameObject::lossyScale() const {
    Vector2 s = localScale_.xy();
    for (const GameObject* o = parent_; o; o = o->parent_) {
        s.x *= o->localScale_.x;
        s.y *= o->localScale_.y;
    }
    return s;
}

Vector2 GameObject::InverseTransformPoint(Vector2 world) const {
    return localToWorld().Inverse().Apply(world);
}

void GameObject::NotifyTransformChanged() {
    // Set before the hooks run, so that a component reading localToWorld gets the new matrix.
    // There is no early exit for stale nodes as in InvalidateWorld, because components below must
    // hear of every move.
    worldStale_ = true;
    // Indexing with a fresh size check allows a hook to add components, which could invalidate
    // iterators.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->awoken_ && c->IsAlive()) {
            c->OnTransformChanged();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->NotifyTransformChanged();
    }
}

GameObject* GameObject::parent() const {
    // The scene root is hidden from callers; code that walks the full chain uses parent_ instead.
    if (!parent_ || (scene_ && parent_ == scene_->root())) {
        return nullptr;
    }
    return parent_;
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    // A world root holds thousands of blocks: where the child was put is tried first, which is
    // where it still is unless an earlier sibling has left since.
    auto it = children_.end();
    if (child->siblingHint_ < children_.size() && children_[child->siblingHint_].get() == child) {
        it = children_.begin() + static_cast<std::ptrdiff_t>(child->siblingHint_);
    } else {
        it = std::find_if(children_.begin(), children_.end(),
                          [child](const auto& c) { return c.get() == child; });
    }
    if (it == children_.end()) {
        return nullptr;
    }
    std::unique_ptr<GameObject> owned = std::move(*it);
    // Later siblings shift down by one but keep their old hints: after index 2 leaves, the child
    // at 3 sits at 2 with hint 3. The pointer comparison above catches that.
    children_.erase(it);
    owned->parent_ = nullptr;
    owned->InvalidateWorld();
    return owned;
}

// Leaves scene_ alone, so the child must already belong to the same scene as its new parent.
void GameObject::AdoptChild(std::unique_ptr<GameObject> child, GameObject* self) {
    child->parent_ = self;
    child->InvalidateWorld();
    // The size before the push is the index the child is about to get.
    child->siblingHint_ = children_.size();
    children_.push_back(std::move(child));
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) {
        c->SetSceneRecursive(scene);
    }
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (!IsAlive()) {
        return;
    }
    if (!newParent) {
        if (!scene_) {
            Log::Error("SetParent: a template has no scene to move to the top level of");
            return;
        }
        newParent = scene_->root();
    }
    if (newParent == parent_) {
        return;
    }
    // Without this test the subtree would end up owning itself, cut off from the tree.
    if (newParent == this || newParent->IsChildOf(this)) {
        Log::Error("SetParent: an object cannot become a child of its own subtree: " + name_);
        return;
    }
    // A node without a parent has no owner that could hand over its unique_ptr, so a scene root or
    // the top of a template cannot be moved.
    if (!parent_ || newParent->scene_ != scene_) {
        Log::Error("SetParent: objects move only within their own scene: " + name_);
        return;
    }
    // Both values depend on the old ancestors and must be read before the detach.
    Vector3 world = position();
    bool wasActive = activeInHierarchy();
    std::unique_ptr<GameObject> owned = parent_->DetachChild(this);
    newParent->AdoptChild(std::move(owned), newParent);
    if (keepWorldPosition) {
        // SetPosition ends in NotifyTransformChanged, so either branch notifies once. Only the
        // position is kept; local rotation and scale stay as they were, so their world values may
        // change.
        SetPosition(world);
    } else {
        NotifyTransformChanged();
    }
    bool isActive = activeInHierarchy();
    if (wasActive != isActive) {
        NotifyActiveChanged(isActive);
    }
}

void GameObject::MoveAll(const std::vector<GameObject*>& objects, GameObject* newParent,
                         Vector3 localPosition) {
    struct Move {
        GameObject* object;
        bool wasActive;
    };
    std::vector<Move> moves;
    std::vector<GameObject*> formerParents;
    for (GameObject* o : objects) {
        // Anything SetParent would refuse or not need gets SetParent's own answer.
        if (!o || !o->IsAlive() || o->moving_ || !newParent || !o->parent_ ||
            o->parent_ == newParent || newParent == o || newParent->IsChildOf(o) ||
            newParent->scene_ != o->scene_) {
            // An object listed twice is already marked moving_ and is skipped here.
            // SetLocalPosition also runs when SetParent leaves the object in place, for example
            // when it is already under newParent.
            if (o && o->IsAlive() && !o->moving_) {
                o->SetParent(newParent);
                o->SetLocalPosition(localPosition);
            }
            continue;
        }
        o->moving_ = true;
        moves.push_back({o, o->activeInHierarchy()});
        if (std::find(formerParents.begin(), formerParents.end(), o->parent_) ==
            formerParents.end()) {
            formerParents.push_back(o->parent_);
        }
    }
    // Each former parent keeps its other children in their order, in one pass.
    for (GameObject* parent : formerParents) {
        auto& list = parent->children_;
        // The stayers go to the front in their old order: [A, m1, B, m2] becomes [A, B, m1, m2],
        // and the tail is then released and cut off. Until the next loop adopts them, the pointers
        // in `moves` are the only hold on those objects.
        auto firstMoving = std::stable_partition(list.begin(), list.end(),
                                                 [](const auto& c) { return !c->moving_; });
        for (auto it = firstMoving; it != list.end(); ++it) {
            (void)it->release();  // owned again below, in the order asked for
        }
        list.erase(firstMoving, list.end());
    }
    for (const Move& move : moves) {
        GameObject* o = move.object;
        o->moving_ = false;
        o->parent_ = nullptr;
        // Written directly, because SetLocalPosition would run hooks while other objects still
        // have no parent.
        o->localPosition_ = localPosition;
        newParent->AdoptChild(std::unique_ptr<GameObject>(o), newParent);
    }
    // A separate loop, so that the hooks find every object already in its final place.
    for (const Move& move : moves) {
        move.object->NotifyTransformChanged();
        bool isActive = move.object->activeInHierarchy();
        if (move.wasActive != isActive) {
            move.object->NotifyActiveChanged(isActive);
        }
    }
}

GameObject* GameObject::CreateChild(std::string name) {
    if (scene_) {
        return scene_->CreateGameObject(std::move(name), this);
    }
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = owned.get();
    AdoptChild(std::move(owned), this);
    return raw;
}

GameObject* GameObject::GetChild(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// A copied list, so callers can detach or destroy children while looping over it, as the Scene
// destructor does.
std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) {
        out.push_back(c.get());
    }
    return out;
}

int GameObject::GetSiblingIndex() const {
    if (!parent_) {
        return 0;
    }
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) {
        return;
    }
    auto& siblings = parent_->children_;
    int from = GetSiblingIndex();
    // With five siblings, 9 becomes 4 and -3 becomes 0.
    int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) {
        return;
    }
    std::unique_ptr<GameObject> owned = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    // Inserting after the erase makes `to` the final index in both directions: moving A from 0 to
    // 2 in [A, B, C, D] gives [B, C, A, D].
    siblings.insert(siblings.begin() + to, std::move(owned));
}

void GameObject::SetAsLastSibling() {
    if (parent_) {
        SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
    }
}

// An empty path returns this object, and a step that finds nothing ends the walk with null. Above
// a top-level object, ".." reaches the scene root. The first child with a matching name is
// followed, with no return to a later namesake.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        if (part == ".") {
            next = current;
        } else if (part == "..") {
            next = current->parent_;
        } else {
            for (const auto& c : current->children_) {
                if (c->name_ == part) {
                    next = c.get();
                    break;
                }
            }
        }
        current = next;
    }
    return const_cast<GameObject*>(current);
}

GameObject* GameObject::FindInChildren(std::string_view name) const {
    // Direct children are compared before any descent: given children A, which holds an X, and X
    // itself, the direct X wins.
    for (const auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    for (const auto& c : children_) {
        if (GameObject* found = c->FindInChildren(name)) {
            return found;
        }
    }
    return nullptr;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    // Starts at the parent, so an object is not its own child; SetParent tests that case
    // separately.
    for (const GameObject* o = parent_; o; o = o->parent_) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* o = parent(); o; o = o->parent()) {
        path = o->name_ + "/" + path;
    }
    return path;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Set before the scene hears of the component, because Awake may run inside that call.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // A remembered null would otherwise keep hiding the component that has just joined.
    found_.clear();
    ++componentChanges_;
    if (scene_) {
        scene_->ComponentAttached(raw);
    }
}

void GameObject::Remember(const void* key, Component* component) const {
    for (Found& found : found_) {
        if (found.key == key) {
            // Overwriting keeps one entry per key, so an answer whose component died is replaced
            // rather than left in front of the new one.
            found.component = component;
            return;
        }
    }
    found_.push_back({key, component});
}

bool GameObject::SendMessage(const std::string& message) {
    bool handled = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Goes on after the first handler, so several components can receive the same message.
        if (c->IsAlive() && c->ReceiveMessage(message)) {
            handled = true;
        }
    }
    return handled;
}

void Destroy(GameObject* object) {
    // An object outside a scene has no graveyard to go to, so the call does nothing for templates.
    if (object && object->IsAlive() && object->scene()) {
        object->scene()->Destroy(object);
    }
}

void Destroy(Component* component) {
    if (component && component->IsAlive() && component->gameObject() &&
        component->gameObject()->scene()) {
        component->gameObject()->scene()->Destroy(component);
    }
}

}  // namespace engine
