#include "engine/scene/Document.hpp"

#include <charconv>
#include <functional>
#include <vector>

#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/Layers.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {
namespace {

struct BuildContext {
    Scene* scene = nullptr;  // null while building a template
    TemplateLibrary* library = nullptr;
    std::vector<std::function<void()>> deferred;
};

// Resolves one reference path against a document root.
GameObject* ResolvePath(const std::string& path, GameObject* docRoot, BuildContext& ctx) {
    if (path.empty()) {
        return nullptr;
    }
    if (path.starts_with("asset:")) {
        return ctx.library ? ctx.library->Get(path.substr(6)) : nullptr;
    }
    GameObject* from = docRoot;
    std::string_view rest = path;
    if (path.starts_with('/')) {
        if (!ctx.scene) {
            return nullptr;
        }
        from = ctx.scene->root();
        rest.remove_prefix(1);
    }
    // Segments are names; "Name[k]" picks the k-th child of that name.
    GameObject* current = from;
    while (!rest.empty() && current) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part == ".") {
            continue;
        }
        int wanted = 0;
        if (part.ends_with(']')) {
            size_t open = part.rfind('[');
            if (open != std::string_view::npos) {
                std::from_chars(part.data() + open + 1, part.data() + part.size() - 1, wanted);
                part = part.substr(0, open);
            }
        }
        GameObject* next = nullptr;
        for (size_t i = 0; i < current->childCount(); ++i) {
            GameObject* child = current->GetChild(i);
            if (child->name() == part && wanted-- == 0) {
                next = child;
                break;
            }
        }
        current = next;
    }
    if (!current) {
        Log::Error("文档引用无法解析: " + path);
    }
    return current;
}

std::string RelativePath(const GameObject* target, const GameObject* root) {
    if (target == root) {
        return ".";
    }
    std::string path;
    for (const GameObject* o = target; o && o != root; o = o->parent()) {
        std::string segment = o->name();
        if (const GameObject* p = o->parent()) {
            int sameBefore = 0;
            int same = 0;
            for (size_t i = 0; i < p->childCount(); ++i) {
                const GameObject* sibling = p->GetChild(i);
                if (sibling->name() == o->name()) {
                    if (sibling == o) {
                        sameBefore = same;
                    }
                    ++same;
                }
            }
            if (same > 1) {
                segment.append("[").append(std::to_string(sameBefore)).append("]");
            }
        }
        path = path.empty() ? segment : segment + "/" + path;
    }
    return path;
}

Json RefToJson(const GameObject* target, const GameObject* root, TemplateLibrary* library) {
    if (!target || !target->IsAlive()) {
        return nullptr;
    }
    if (target->IsTemplate()) {
        std::string path = library ? library->PathOf(target) : std::string();
        return path.empty() ? Json(nullptr) : Json("asset:" + path);
    }
    if (root && (target == root || target->IsChildOf(root))) {
        return RelativePath(target, root);
    }
    std::string path = target->Path();
    path.insert(path.begin(), '/');
    return path;
}

bool ReadVector(const Json& j, float* out, int n) {
    if (j.is_number()) {
        for (int i = 0; i < n; ++i) {
            out[i] = j.get<float>();
        }
        return true;
    }
    if (!j.is_array()) {
        return false;
    }
    for (int i = 0; i < n && i < static_cast<int>(j.size()); ++i) {
        if (j[i].is_number()) {
            out[i] = j[i].get<float>();
        }
    }
    return true;
}

class FieldReader final : public FieldVisitor {
  public:
    FieldReader(const Json& object, GameObject* docRoot, BuildContext& ctx)
        : object_(object), docRoot_(docRoot), ctx_(ctx) {}
    bool IsReading() const override { return true; }

    void Field(const char* name, bool& v) override { Read(name, v); }
    void Field(const char* name, int& v) override { Read(name, v); }
    void Field(const char* name, float& v) override { Read(name, v); }
    void Field(const char* name, std::string& v) override { Read(name, v); }
    void Field(const char* name, std::vector<int>& v) override { Read(name, v); }
    void Field(const char* name, std::vector<float>& v) override { Read(name, v); }
    void Field(const char* name, std::vector<std::string>& v) override { Read(name, v); }
    void Field(const char* name, Json& v) override {
        if (const Json* j = Member(name)) {
            v = *j;
        }
    }
    void Field(const char* name, Vector2& v) override {
        if (const Json* j = Member(name)) {
            float f[2] = {v.x, v.y};
            ReadVector(*j, f, 2);
            v = {f[0], f[1]};
        }
    }
    void Field(const char* name, Vector3& v) override {
        if (const Json* j = Member(name)) {
            float f[3] = {v.x, v.y, v.z};
            ReadVector(*j, f, 3);
            v = {f[0], f[1], f[2]};
        }
    }
    void Field(const char* name, Color& v) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        if (j->is_string()) {
            std::string hex = j->get<std::string>();
            if (hex.starts_with('#')) {
                hex.erase(0, 1);
            }
            unsigned value = 0;
            std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            if (hex.size() == 6) {
                value = (value << 8) | 0xffu;
            }
            v = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f,
                 ((value >> 8) & 0xff) / 255.0f, (value & 0xff) / 255.0f};
            return;
        }
        float f[4] = {v.r, v.g, v.b, v.a};
        ReadVector(*j, f, 4);
        v = {f[0], f[1], f[2], f[3]};
    }

    void EnumField(const char* name, int& v, std::span<const std::string_view> names) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        if (j->is_number_integer()) {
            v = j->get<int>();
            return;
        }
        if (j->is_string()) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == j->get<std::string>()) {
                    v = static_cast<int>(i);
                    return;
                }
            }
        }
        Log::Error(std::string("文档枚举值无效: ") + name);
    }

    void LayerMaskField(const char* name, int& mask) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        if (j->is_number_integer()) {
            mask = j->get<int>();
            return;
        }
        if (!j->is_array()) {
            Log::Error(std::string("文档字段类型错误: ") + name);
            return;
        }
        uint32_t bits = 0;
        for (const Json& entry : *j) {
            int layer = entry.is_string()           ? Layers::NameToLayer(entry.get<std::string>())
                        : entry.is_number_integer() ? entry.get<int>()
                                                    : -1;
            if (layer < 0 || layer >= Layers::kCount) {
                Log::Error(std::string("未知的层: ") + entry.dump() + " (" + name + ")");
                continue;
            }
            bits |= 1u << layer;
        }
        mask = static_cast<int>(bits);
    }

    void ObjectRef(const char* name, GameObject*,
                   std::function<void(GameObject*)> assign) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        std::string path = j->is_string() ? j->get<std::string>() : std::string();
        GameObject* root = docRoot_;
        BuildContext* ctx = &ctx_;
        ctx_.deferred.push_back(
            [path, root, ctx, assign] { assign(ResolvePath(path, root, *ctx)); });
    }

    void ObjectRefList(const char* name, std::vector<GameObject*>,
                       std::function<void(std::vector<GameObject*>)> assign) override {
        const Json* j = Member(name);
        if (!j || !j->is_array()) {
            return;
        }
        std::vector<std::string> paths;
        for (const Json& e : *j) {
            paths.push_back(e.is_string() ? e.get<std::string>() : std::string());
        }
        GameObject* root = docRoot_;
        BuildContext* ctx = &ctx_;
        ctx_.deferred.push_back([paths, root, ctx, assign] {
            std::vector<GameObject*> out;
            for (const std::string& p : paths) {
                out.push_back(ResolvePath(p, root, *ctx));
            }
            assign(out);
        });
    }

  private:
    const Json* Member(const char* name) const {
        auto it = object_.find(name);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }
    template <class T>
    void Read(const char* name, T& v) {
        if (const Json* j = Member(name)) {
            try {
                v = j->get<T>();
            } catch (const Json::exception&) {
                Log::Error(std::string("文档字段类型错误: ") + name);
            }
        }
    }

    const Json& object_;
    GameObject* docRoot_;
    BuildContext& ctx_;
};

class FieldWriter final : public FieldVisitor {
  public:
    FieldWriter(Json& out, const GameObject* root, TemplateLibrary* library)
        : out_(out), root_(root), library_(library) {}
    bool IsReading() const override { return false; }

    void Field(const char* name, bool& v) override { out_[name] = v; }
    void Field(const char* name, int& v) override { out_[name] = v; }
    void Field(const char* name, float& v) override { out_[name] = FloatToJsonNumber(v); }
    void Field(const char* name, std::string& v) override { out_[name] = v; }
    void Field(const char* name, std::vector<int>& v) override { out_[name] = v; }
    void Field(const char* name, std::vector<float>& v) override {
        Json arr = Json::array();
        for (float f : v) {
            arr.push_back(FloatToJsonNumber(f));
        }
        out_[name] = arr;
    }
    void Field(const char* name, std::vector<std::string>& v) override { out_[name] = v; }
    void Field(const char* name, Json& v) override { out_[name] = v; }
    void Field(const char* name, Vector2& v) override {
        out_[name] = {FloatToJsonNumber(v.x), FloatToJsonNumber(v.y)};
    }
    void Field(const char* name, Vector3& v) override {
        out_[name] = {FloatToJsonNumber(v.x), FloatToJsonNumber(v.y), FloatToJsonNumber(v.z)};
    }
    void Field(const char* name, Color& v) override {
        out_[name] = {FloatToJsonNumber(v.r), FloatToJsonNumber(v.g), FloatToJsonNumber(v.b),
                      FloatToJsonNumber(v.a)};
    }
    void EnumField(const char* name, int& v, std::span<const std::string_view> names) override {
        if (v >= 0 && v < static_cast<int>(names.size())) {
            out_[name] = std::string(names[v]);
        } else {
            out_[name] = v;
        }
    }
    void LayerMaskField(const char* name, int& mask) override {
        Json layers = Json::array();
        for (int layer = 0; layer < Layers::kCount; ++layer) {
            if ((static_cast<uint32_t>(mask) >> layer) & 1u) {
                const std::string& layerName = Layers::LayerToName(layer);
                layers.push_back(layerName.empty() ? Json(layer) : Json(layerName));
            }
        }
        out_[name] = layers;
    }
    void ObjectRef(const char* name, GameObject* current,
                   std::function<void(GameObject*)>) override {
        out_[name] = RefToJson(current, root_, library_);
    }
    void ObjectRefList(const char* name, std::vector<GameObject*> current,
                       std::function<void(std::vector<GameObject*>)>) override {
        Json arr = Json::array();
        for (GameObject* go : current) {
            arr.push_back(RefToJson(go, root_, library_));
        }
        out_[name] = arr;
    }

  private:
    Json& out_;
    const GameObject* root_;
    TemplateLibrary* library_;
};

int ReadLayer(const Json& j) {
    if (j.is_number_integer()) {
        return j.get<int>();
    }
    if (j.is_string()) {
        int layer = Layers::NameToLayer(j.get<std::string>());
        if (layer < 0) {
            Log::Error("未知的层: " + j.get<std::string>());
            return 0;
        }
        return layer;
    }
    return 0;
}

void ApplyObjectMembers(GameObject& go, const Json& node) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) {
        go.SetName(it->get<std::string>());
    }
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) {
        go.SetActive(it->get<bool>());
    }
    if (auto it = node.find("layer"); it != node.end()) {
        go.SetLayer(ReadLayer(*it));
    }
    if (auto it = node.find("position"); it != node.end()) {
        Vector3 p = go.localPosition();
        float f[3] = {p.x, p.y, p.z};
        ReadVector(*it, f, 3);
        go.SetLocalPosition({f[0], f[1], f[2]});
    }
    if (auto it = node.find("scale"); it != node.end()) {
        Vector3 s = go.localScale();
        float f[3] = {s.x, s.y, s.z};
        if (it->is_number()) {
            f[0] = f[1] = f[2] = it->get<float>();
        } else {
            ReadVector(*it, f, 3);
        }
        go.SetLocalScale({f[0], f[1], f[2]});
    }
    if (auto it = node.find("rotation"); it != node.end() && it->is_number()) {
        go.SetLocalRotation(it->get<float>());
    }
}

GameObject* NewObject(GameObject* parent, std::unique_ptr<GameObject>* owner) {
    if (parent) {
        return parent->CreateChild();
    }
    *owner = std::make_unique<GameObject>("GameObject");
    return owner->get();
}

// Builds one node; `parent` null means a template root, owned through `owner`.
GameObject* BuildNode(const Json& node, GameObject* parent, GameObject* docRoot, BuildContext& ctx,
                      std::unique_ptr<GameObject>* owner) {
    if (!node.is_object()) {
        Log::Error("文档节点不是对象");
        return nullptr;
    }
    GameObject* go = nullptr;
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        const std::string path = it->get<std::string>();
        const Json* templateDoc = ctx.library ? ctx.library->Document(path) : nullptr;
        if (!templateDoc) {
            Log::Error("模板不存在: " + path);
            return nullptr;
        }
        go = BuildNode(*templateDoc, parent, nullptr, ctx, owner);
        if (!go) {
            return nullptr;
        }
    } else {
        go = NewObject(parent, owner);
    }
    if (!docRoot) {
        docRoot = go;
    }
    ApplyObjectMembers(*go, node);

    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        std::vector<Component*> overridden;
        for (const Json& cnode : *comps) {
            std::string type = cnode.value("type", std::string());
            Component* target = nullptr;
            for (const auto& existing : go->components()) {
                if (ComponentRegistry::Instance().NameOf(*existing) == type &&
                    std::find(overridden.begin(), overridden.end(), existing.get()) ==
                        overridden.end() &&
                    node.contains("template")) {
                    target = existing.get();
                    break;
                }
            }
            if (!target) {
                target = ComponentRegistry::Instance().Create(type, *go);
            }
            if (!target) {
                Log::Error("未注册的组件类型: " + type);
                continue;
            }
            overridden.push_back(target);
            FieldReader reader(cnode, docRoot, ctx);
            target->Fields(reader);
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
        for (const Json& child : *kids) {
            BuildNode(child, go, docRoot, ctx, nullptr);
        }
    }
    return go;
}

void RunDeferred(BuildContext& ctx) {
    // Resolving may not add more work, but keep the loop honest if it ever does.
    for (size_t i = 0; i < ctx.deferred.size(); ++i) {
        auto job = ctx.deferred[i];
        job();
    }
    ctx.deferred.clear();
}

}  // namespace

GameObject* DocumentBuilder::Build(Scene& scene, const Json& node, GameObject* parent) {
    BuildContext ctx{&scene, scene.templates(), {}};
    std::vector<Component*> pending;
    scene.buildStack_.push_back(&pending);
    GameObject* root = BuildNode(node, parent, nullptr, ctx, nullptr);
    RunDeferred(ctx);
    scene.buildStack_.pop_back();
    std::vector<Ref<Component>> toAwake(pending.begin(), pending.end());
    for (auto& c : toAwake) {
        if (Component* live = c.Get()) {
            scene.AwakeComponent(live);
        }
    }
    return root;
}

GameObject* DocumentBuilder::Instantiate(Scene& scene, const GameObject& original,
                                         GameObject* parent) {
    if (original.IsTemplate() && scene.templates()) {
        if (const Json* doc = scene.templates()->DocumentOf(&original)) {
            return Build(scene, *doc, parent);
        }
    }
    return Build(scene, Serialize(original, scene.templates()), parent);
}

std::unique_ptr<GameObject> DocumentBuilder::BuildTemplate(const Json& node,
                                                           TemplateLibrary* library) {
    BuildContext ctx{nullptr, library, {}};
    std::unique_ptr<GameObject> owner;
    BuildNode(node, nullptr, nullptr, ctx, &owner);
    RunDeferred(ctx);
    return owner;
}

namespace {

Json SerializeNode(const GameObject& o, const GameObject* root, TemplateLibrary* library) {
    Json node;
    node["name"] = o.name();
    node["active"] = o.activeSelf();
    const std::string& layerName = Layers::LayerToName(o.layer());
    node["layer"] = layerName.empty() ? Json(o.layer()) : Json(layerName);
    Vector3 p = o.localPosition();
    Vector3 s = o.localScale();
    node["position"] = {FloatToJsonNumber(p.x), FloatToJsonNumber(p.y), FloatToJsonNumber(p.z)};
    node["scale"] = {FloatToJsonNumber(s.x), FloatToJsonNumber(s.y), FloatToJsonNumber(s.z)};
    node["rotation"] = FloatToJsonNumber(o.localRotation());
    Json comps = Json::array();
    for (const auto& c : o.components()) {
        const std::string& type = ComponentRegistry::Instance().NameOf(*c);
        if (type.empty() || !c->IsAlive()) {
            continue;
        }
        Json cnode;
        cnode["type"] = type;
        FieldWriter writer(cnode, root, library);
        c->Fields(writer);
        comps.push_back(std::move(cnode));
    }
    node["components"] = std::move(comps);
    Json kids = Json::array();
    for (size_t i = 0; i < o.childCount(); ++i) {
        kids.push_back(SerializeNode(*o.GetChild(i), root, library));
    }
    node["children"] = std::move(kids);
    return node;
}

}  // namespace

Json DocumentBuilder::Serialize(const GameObject& object, TemplateLibrary* library) {
    return SerializeNode(object, &object, library);
}

Json DocumentBuilder::SerializeFields(Component& component, const GameObject* root,
                                      TemplateLibrary* library) {
    Json out = Json::object();
    FieldWriter writer(out, root, library);
    component.Fields(writer);
    return out;
}

}  // namespace engine
