// FieldVisitor: a component lists its serialized fields once (Component::Fields); readers fill
// them from a document, writers copy them out for copies and dumps. Object references are
// written as paths: relative to the document root, "/"-rooted scene paths, or "asset:<path>"
// for templates.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    virtual bool IsReading() const = 0;
    // Where a field is read from, for a log line about its contents: the document and the
    // object's component, then the field's name.
    virtual std::string Describe(const char* name) const { return name; }

    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, float& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    virtual void Field(const char* name, Vector2& value) = 0;
    virtual void Field(const char* name, Vector3& value) = 0;
    virtual void Field(const char* name, Color& value) = 0;
    virtual void Field(const char* name, std::vector<int>& value) = 0;
    virtual void Field(const char* name, std::vector<float>& value) = 0;
    virtual void Field(const char* name, std::vector<std::string>& value) = 0;
    virtual void Field(const char* name, Json& value) = 0;

    // An enumeration written by name; reading accepts the name or the number.
    virtual void EnumField(const char* name, int& value,
                           std::span<const std::string_view> names) = 0;

    // A set of layers (bit n selects layer n) written as the list of their names; reading also
    // takes layer numbers in the list, or the bits as one number.
    virtual void LayerMaskField(const char* name, int& mask) = 0;

    template <class E>
    requires std::is_enum_v<E>
    void Field(const char* name, E& value, std::span<const std::string_view> names) {
        int raw = static_cast<int>(value);
        EnumField(name, raw, names);
        value = static_cast<E>(raw);
    }

    // References are resolved after the whole document exists; `assign` is then called once.
    virtual void ObjectRef(const char* name, GameObject* current,
                           std::function<void(GameObject*)> assign) = 0;
    virtual void ObjectRefList(const char* name, std::vector<GameObject*> current,
                               std::function<void(std::vector<GameObject*>)> assign) = 0;

    template <class E>
    requires std::is_enum_v<E>
    void Field(const char* name, E& value) {
        int raw = static_cast<int>(value);
        Field(name, raw);
        value = static_cast<E>(raw);
    }

    void Field(const char* name, Ref<GameObject>& ref) {
        ObjectRef(name, ref.Get(), [&ref](GameObject* go) { ref = go; });
    }

    template <class T>
    requires std::derived_from<T, Component>
    void Field(const char* name, Ref<T>& ref) {
        GameObject* current = ref ? ref->gameObject() : nullptr;
        ObjectRef(name, current,
                  [&ref](GameObject* go) { ref = go ? go->GetComponent<T>() : nullptr; });
    }

    void Field(const char* name, std::vector<Ref<GameObject>>& refs) {
        std::vector<GameObject*> current;
        for (auto& r : refs) {
            current.push_back(r.Get());
        }
        ObjectRefList(name, current, [&refs](std::vector<GameObject*> gos) {
            refs.assign(gos.begin(), gos.end());
        });
    }

    template <class T>
    requires std::derived_from<T, Component>
    void Field(const char* name, std::vector<Ref<T>>& refs) {
        std::vector<GameObject*> current;
        for (auto& r : refs) {
            current.push_back(r ? r->gameObject() : nullptr);
        }
        ObjectRefList(name, current, [&refs](std::vector<GameObject*> gos) {
            refs.clear();
            for (GameObject* go : gos) {
                refs.emplace_back(go ? go->GetComponent<T>() : nullptr);
            }
        });
    }
};

}  // namespace engine
