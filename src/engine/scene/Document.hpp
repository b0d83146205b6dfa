// Scene documents: JSON trees of objects and components. A node is
//   {"name", "active", "layer" (name or number), "position" [x,y(,z)], "scale" [x,y(,z)] or a
//    number, "rotation" (degrees), "components": [{"type": "<registered name>", fields...}],
//    "children": [nodes], "template": "<path under assets/>"}
// A node with "template" starts as a copy of that template; its own members override the
// copy's, its components override fields of the copy's component of the same type (or are
// added), its children are appended.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Json.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

class Scene;
class TemplateLibrary;

class DocumentBuilder {
  public:
    // Builds `node` as a child of `parent` in the scene and awakes the new components.
    // `source` names the document in the log. A member of the wrong type or out of range keeps
    // the default and is logged; nothing in a document can stop the build.
    // With `worldPosition`, the new root stands there before anything awakes, so colliders and
    // drawables are made where they belong instead of being made and moved.
    static GameObject* Build(Scene& scene, const Json& node, GameObject* parent,
                             std::string_view source = {}, const Vector3* worldPosition = nullptr);
    // Copies `original` (a template or a live object) as a child of `parent`.
    static GameObject* Instantiate(Scene& scene, const GameObject& original, GameObject* parent,
                                   const Vector3* worldPosition = nullptr);
    // Builds a template: an object tree outside any scene, never awoken.
    static std::unique_ptr<GameObject> BuildTemplate(const Json& node, TemplateLibrary* library,
                                                     std::string_view source = {});
    // Writes an object tree as a document node; references into the tree are written relative
    // to `root`, others as scene paths or template paths.
    static Json Serialize(const GameObject& object, TemplateLibrary* library);
    // The fields of one component as a JSON object (for dumps).
    static Json SerializeFields(Component& component, const GameObject* root,
                                TemplateLibrary* library);
};

}  // namespace engine
