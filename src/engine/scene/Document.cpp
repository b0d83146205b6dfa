/*
 * Turns JSON trees into objects with components, and turns live trees back into such JSON.
 * Building walks the nodes recursively with one BuildContext shared by the whole walk: each object
 * gets its members, then its components read their fields through FieldReader, then its children
 * follow. References are queued as paths and resolved after the tree stands, and for a scene build
 * the awakes come last. FieldWriter is the reader's counterpart, so both have to agree on the form
 * of every field and reference path. Copying an object joins the two halves: it is serialized,
 * then built again.
 */
#include "engine/scene/Document.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <utility>
#include <vector>

#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/Layers.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {
namespace {

// Deeper object trees than this are no level or window anyone made; refusing them keeps the
// builder's recursion off the end of the stack.
constexpr int kMaxDepth = 64;

// State of one build, passed by reference through the recursion. The deferred jobs keep a pointer
// to it, so it has to stay where it is until RunDeferred has finished.
struct BuildContext {
    Scene* scene = nullptr;  // null while building a template
    TemplateLibrary* library = nullptr;
    // Reference assignments waiting for the tree to be complete. They run in the order the fields
    // were read.
    std::vector<std::function<void()>> deferred;
    // The document being read (a template's path), for the log, and the templates being
    // expanded, so that one that names itself is refused instead of expanded for ever.
    std::string source;
    std::vector<std::string> expanding;
    // Levels of BuildNode now open. Expanding a template opens a level too, so a node that names a
    // template uses one for itself and one for the template's root.
    int depth = 0;
};

void LogBadField(const BuildContext& ctx, const std::string& what) {
    Log::Error("Document field of the wrong type: " +
               (ctx.source.empty() ? std::string("document") : ctx.source) + " " + what);
}

// Resolves one reference path against a document root.
GameObject* ResolvePath(const std::string& path, GameObject* docRoot, BuildContext& ctx) {
    // An empty path is the deliberate "no object" and is not logged. The reader also queues it for
    // references that are not strings.
    if (path.empty()) {
        return nullptr;
    }
    if (path.starts_with("asset:")) {
        // The 6 is the length of "asset:", so "asset:ui/button" asks the library for "ui/button".
        return ctx.library ? ctx.library->Get(path.substr(6)) : nullptr;
    }
    GameObject* from = docRoot;
    std::string_view rest = path;
    // A leading slash means a path from the scene's root. A template is built without a scene, so
    // there such a reference becomes null without a log line.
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
        // "." stays on the current object, so the path "." alone gives the document root, as
        // RelativePath writes it.
        if (part == ".") {
            continue;
        }
        // Without an index the first child of that name is taken, so "Box" and "Box[0]" mean the
        // same object.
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
            // The counter drops only on a name match, because the right side of && is skipped
            // otherwise. For "Box[1]" the first Box sees 1 and lowers it to 0, and the second Box
            // sees 0 and is taken.
            if (child->name() == part && wanted-- == 0) {
                next = child;
                break;
            }
        }
        current = next;
    }
    if (!current) {
        Log::Error("Document reference cannot be resolved: " + path);
    }
    return current;
}

// Walks up from the target and puts each name in front of the path so far. The target has to be
// the root or lie below it, which RefToJson checks before calling.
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
                        // Counts the siblings of the same name that come before this one, which is
                        // the index ResolvePath expects.
                        sameBefore = same;
                    }
                    ++same;
                }
            }
            // The index is written only where the name is shared. The second of two "Box" children
            // of "Shelf" gives "Shelf/Box[1]", the first "Shelf/Box[0]", and a lone one
            // "Shelf/Box".
            if (same > 1) {
                segment.append("[").append(std::to_string(sameBefore)).append("]");
            }
        }
        path = path.empty() ? segment : segment + "/" + path;
    }
    return path;
}

// Picks the form of a reference by where the target lives: null for none or a dead one, "asset:"
// for a template, a relative path inside the tree, a scene path otherwise. ResolvePath reads the
// same forms back.
Json RefToJson(const GameObject* target, const GameObject* root, TemplateLibrary* library) {
    if (!target || !target->IsAlive()) {
        return nullptr;
    }
    if (target->IsTemplate()) {
        std::string path = library ? library->PathOf(target) : std::string();
        return path.empty() ? Json(nullptr) : Json("asset:" + path);
    }
    // References inside the tree are relative, so that in a copy they lead to the copy's own
    // objects and not back to the original's. With a null root this case is skipped and a scene
    // path is written.
    if (root && (target == root || target->IsChildOf(root))) {
        return RelativePath(target, root);
    }
    std::string path = target->Path();
    // The leading slash is what makes ResolvePath start at the scene's root instead of the
    // document's.
    path.insert(path.begin(), '/');
    return path;
}

// [x, y(, z...)] or one number for every part. False (the parts unchanged) when anything in it
// is not a usable number.
bool ReadVector(const Json& j, float* out, int n) {
    // Starts from the caller's values, so a short array changes only the parts it names: [5, 6]
    // read into (1, 2, 3) gives (5, 6, 3). The buffer holds four parts, so n must lie between 1
    // and 4.
    float read[4] = {out[0], n > 1 ? out[1] : 0.0f, n > 2 ? out[2] : 0.0f, n > 3 ? out[3] : 0.0f};
    if (j.is_number()) {
        float v = 0.0f;
        if (!JsonFieldReader::As(j, v)) {
            return false;
        }
        for (int i = 0; i < n; ++i) {
            out[i] = v;
        }
        return true;
    }
    if (!j.is_array()) {
        return false;
    }
    for (int i = 0; i < n && i < static_cast<int>(j.size()); ++i) {
        if (!JsonFieldReader::As(j[i], read[i])) {
            return false;
        }
    }
    // Copied only once every part has been read, so a bad third number does not leave the first
    // two changed.
    std::copy(read, read + n, out);
    return true;
}

// Fills a component's fields from its JSON object. A member that is absent leaves the field as it
// is, which is also how a template's values survive under a node that overrides just some of them.
// The reader lives for one Fields call, so whatever it defers must not refer to the reader itself.
class FieldReader final : public FieldVisitor {
  public:
    FieldReader(const Json& object, GameObject* docRoot, BuildContext& ctx, std::string owner)
        : object_(object), docRoot_(docRoot), ctx_(ctx), owner_(std::move(owner)) {}
    bool IsReading() const override { return true; }
    std::string Describe(const char* name) const override {
        return (ctx_.source.empty() ? std::string("document") : ctx_.source) + " " + Where(name);
    }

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
            Vector(name, *j, f, 2);
            // Assigned even after a failed read: the parts are then still the field's old values,
            // so nothing changes.
            v = {f[0], f[1]};
        }
    }
    void Field(const char* name, Vector3& v) override {
        if (const Json* j = Member(name)) {
            float f[3] = {v.x, v.y, v.z};
            Vector(name, *j, f, 3);
            v = {f[0], f[1], f[2]};
        }
    }
    // Takes hex digits, with or without "#", or numbers like the vectors. An array of three
    // numbers keeps the alpha the field already had.
    void Field(const char* name, Color& v) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        if (j->is_string()) {
            std::string hex = j->get<std::string>();
            // The mark has to go first, since from_chars would stop at it and the length test
            // below counts digits only.
            if (hex.starts_with('#')) {
                hex.erase(0, 1);
            }
            unsigned value = 0;
            std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            // Six digits carry no alpha, so they are moved up one byte and full alpha is put below
            // them. "#ff8000" becomes 0xff8000ff, which unpacks to red 1, green 128/255, blue 0,
            // alpha 1.
            if (hex.size() == 6) {
                value = (value << 8) | 0xffu;
            }
            v = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f,
                 ((value >> 8) & 0xff) / 255.0f, (value & 0xff) / 255.0f};
            return;
        }
        float f[4] = {v.r, v.g, v.b, v.a};
        Vector(name, *j, f, 4);
        v = {f[0], f[1], f[2], f[3]};
    }

    void EnumField(const char* name, int& v, std::span<const std::string_view> names) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        int number = -1;
        // The range test keeps a number without a name in the list from reaching the enumeration.
        // Such a value falls through to the log line below, and the field keeps its old value.
        if (JsonFieldReader::As(*j, number) && number >= 0 &&
            number < static_cast<int>(names.size())) {
            v = number;
            return;
        }
        if (j->is_string()) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i] == j->get_ref<const std::string&>()) {
                    // The position in the list is the enumeration's value, so the names must be
                    // listed in value order starting at 0.
                    v = static_cast<int>(i);
                    return;
                }
            }
        }
        Log::Error("Document enumeration value invalid: " + Where(name) + " " + j->dump());
    }

    void LayerMaskField(const char* name, int& mask) override {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        if (j->is_number_integer()) {
            // The bits as one number: any 32 of them, written signed or not.
            if (j->is_number_unsigned() && j->get<uint64_t>() <= UINT32_MAX) {
                // Values with bit 31 set do not fit an int, so they go through uint32_t to keep
                // their bits: 4294967295 becomes -1, all 32 bits set. Negative numbers, and those
                // above 32 bits, go to the checked read instead.
                mask = static_cast<int>(static_cast<uint32_t>(j->get<uint64_t>()));
            } else if (!JsonFieldReader::As(*j, mask)) {
                LogBadField(ctx_, Where(name));
            }
            return;
        }
        if (!j->is_array()) {
            LogBadField(ctx_, Where(name));
            return;
        }
        // Starts from zero, so a list replaces the old mask instead of adding to it, and an empty
        // list selects no layer. Layers 0 and 3 give 1 | 8 = 9.
        uint32_t bits = 0;
        for (const Json& entry : *j) {
            int layer = -1;
            if (entry.is_string()) {
                layer = Layers::NameToLayer(entry.get_ref<const std::string&>());
            } else if (!JsonFieldReader::As(entry, layer)) {
                layer = -1;
            }
            if (layer < 0 || layer >= Layers::kCount) {
                Log::Error("Unknown layer: " + entry.dump() + " (" + Where(name) + ")");
                // An unknown entry is dropped alone; the other layers of the list still count.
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
        // A value that is not a string becomes an empty path, which later assigns null. An absent
        // or null member has already returned above and leaves the reference alone.
        std::string path = j->is_string() ? j->get<std::string>() : std::string();
        GameObject* root = docRoot_;
        BuildContext* ctx = &ctx_;
        // The path is captured by value because the reader is gone when the job runs. The assign
        // function may write straight into a component's field, so the component must still exist
        // at that point.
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
            // Entries that are not strings are kept as empty paths, so the list keeps its length
            // and each object its position, with null in the gaps.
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
    // Treats null like an absent member. The result points into the JSON object, so it is good
    // only while that lives.
    const Json* Member(const char* name) const {
        auto it = object_.find(name);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }
    std::string Where(const char* name) const { return owner_ + "." + name; }
    void Vector(const char* name, const Json& j, float* parts, int n) {
        if (!ReadVector(j, parts, n)) {
            LogBadField(ctx_, Where(name));
        }
    }
    // Through the engine's checked path, so a number too large for the field keeps the
    // default instead of reaching the physics.
    template <class T>
    void Read(const char* name, T& v) {
        if (const Json* j = Member(name); j && !JsonFieldReader::As(*j, v)) {
            LogBadField(ctx_, Where(name));
        }
    }
    template <class T>
    void Read(const char* name, std::vector<T>& v) {
        const Json* j = Member(name);
        if (!j) {
            return;
        }
        // Read into a separate list and moved over only when every element fits, so [1, "x"]
        // leaves the old list whole instead of half replaced.
        std::vector<T> list;
        bool ok = j->is_array();
        for (size_t i = 0; ok && i < j->size(); ++i) {
            ok = JsonFieldReader::As((*j)[i], list.emplace_back());
        }
        if (!ok) {
            LogBadField(ctx_, Where(name));
            return;
        }
        v = std::move(list);
    }

    const Json& object_;
    GameObject* docRoot_;
    BuildContext& ctx_;
    std::string owner_;  // "object name/component type", for the log
};

// Writes a component's fields in the forms FieldReader accepts. The fields are only read here, and
// the assign functions passed along with references are not called.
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
    // Built one by one so that each element gets the same conversion as a single float field.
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
            // A value without a name is written as its number, so that it still shows in the
            // output. Reading it back is refused and logged, because it lies outside the list.
            out_[name] = v;
        }
    }
    void LayerMaskField(const char* name, int& mask) override {
        Json layers = Json::array();
        for (int layer = 0; layer < Layers::kCount; ++layer) {
            if ((static_cast<uint32_t>(mask) >> layer) & 1u) {
                const std::string& layerName = Layers::LayerToName(layer);
                // A layer without a name is written by number, which the reader also takes in a
                // list. A mask of 5 gives the entries for layers 0 and 2.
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

// Accepts a name or a number. Anything that does not come to a layer from 0 to kCount - 1 is
// logged and gives layer 0.
int ReadLayer(const Json& j, const BuildContext& ctx) {
    int layer = -1;
    if (j.is_string()) {
        layer = Layers::NameToLayer(j.get_ref<const std::string&>());
    } else if (!JsonFieldReader::As(j, layer)) {
        layer = -1;
    }
    if (layer < 0 || layer >= Layers::kCount) {
        Log::Error("Unknown layer: " + j.dump() + " (" + ctx.source + ")");
        return 0;
    }
    return layer;
}

// Touches only the members the node has, so on a template's copy the others keep the template's
// values.
void ApplyObjectMembers(GameObject& go, const Json& node, const BuildContext& ctx) {
    // The name is set first so that the log lines further down show the document's name for the
    // object, not the one it was made with.
    if (auto it = node.find("name"); it != node.end() && it->is_string()) {
        go.SetName(it->get<std::string>());
    }
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) {
        go.SetActive(it->get<bool>());
    }
    if (auto it = node.find("layer"); it != node.end()) {
        go.SetLayer(ReadLayer(*it, ctx));
    }
    auto vector3 = [&](const char* member, Vector3 current, auto set) {
        auto it = node.find(member);
        if (it == node.end()) {
            return;
        }
        // Seeded with the current value so that "position": [1, 2] keeps the z the object already
        // has.
        float f[3] = {current.x, current.y, current.z};
        if (!ReadVector(*it, f, 3)) {
            LogBadField(ctx, go.name() + "." + member);
            return;
        }
        (go.*set)(Vector3{f[0], f[1], f[2]});
    };
    vector3("position", go.localPosition(), &GameObject::SetLocalPosition);
    vector3("scale", go.localScale(), &GameObject::SetLocalScale);
    if (auto it = node.find("rotation"); it != node.end()) {
        float degrees = 0.0f;
        if (JsonFieldReader::As(*it, degrees)) {
            go.SetLocalRotation(degrees);
        } else {
            LogBadField(ctx, go.name() + ".rotation");
        }
    }
}

// With a parent the object is its child and owner is not touched, so owner may be null. Without
// one the new object is handed to owner, which must then point to something.
GameObject* NewObject(GameObject* parent, std::unique_ptr<GameObject>* owner) {
    if (parent) {
        return parent->CreateChild();
    }
    *owner = std::make_unique<GameObject>("GameObject");
    return owner->get();
}

// Builds one node; `parent` null means a template root, owned through `owner`.
GameObject* BuildNode(const Json& node, GameObject* parent, GameObject* docRoot, BuildContext& ctx,
                      std::unique_ptr<GameObject>* owner);

// The node's own copy of the template it names, or null (logged) when it names none that can
// be built: a missing one, or one already being expanded around this node.
GameObject* BuildFromTemplate(const std::string& named, GameObject* parent, BuildContext& ctx,
                              std::unique_ptr<GameObject>* owner) {
    // Normalized before use, so the library lookup and the search for a template naming itself
    // compare the same spelling.
    const std::string path = TemplateLibrary::Normalize(named);
    // The pointer is used while nested templates ask the same library for their documents, so it
    // has to stay valid across those calls.
    const Json* templateDoc = ctx.library ? ctx.library->Document(path) : nullptr;
    if (!templateDoc) {
        Log::Error("No such template: " + path);
        return nullptr;
    }
    // Only templates still open around this node count. Each is taken off the list when it is
    // done, so two siblings may name the same template.
    if (std::find(ctx.expanding.begin(), ctx.expanding.end(), path) != ctx.expanding.end()) {
        Log::Error("Template refers to itself: " + path);
        return nullptr;
    }
    // Log lines inside the template name the template. The outer name is put back afterwards for
    // the rest of the outer document.
    std::string outer = std::exchange(ctx.source, path);
    ctx.expanding.push_back(path);
    // The null document root makes the template's own root the base for its references, so they
    // stay inside this copy whatever document surrounds it. The parent is passed on, so the copy
    // hangs directly under it with no object in between.
    GameObject* go = BuildNode(*templateDoc, parent, nullptr, ctx, owner);
    ctx.expanding.pop_back();
    ctx.source = std::move(outer);
    return go;
}

// Matches the entries to the template copy's components by type, in order. If the copy has two of
// a type and the node lists three, the first two entries override those two and the third adds a
// new component. Without a template, every entry creates one.
void BuildComponents(const Json& components, GameObject& go, bool overrideTemplate,
                     GameObject* docRoot, BuildContext& ctx) {
    std::vector<Component*> overridden;
    for (size_t i = 0; i < components.size(); ++i) {
        const Json& cnode = components[i];
        auto typeMember = cnode.is_object() ? cnode.find("type") : cnode.end();
        if (!cnode.is_object() || typeMember == cnode.end() || !typeMember->is_string()) {
            LogBadField(ctx, go.name() + ".components[" + std::to_string(i) + "]");
            continue;
        }
        const std::string& type = typeMember->get_ref<const std::string&>();
        Component* target = nullptr;
        for (const auto& existing : go.components()) {
            if (overrideTemplate && ComponentRegistry::Instance().NameOf(*existing) == type &&
                std::find(overridden.begin(), overridden.end(), existing.get()) ==
                    overridden.end()) {
                target = existing.get();
                break;
            }
        }
        if (!target) {
            target = ComponentRegistry::Instance().Create(type, go);
        }
        if (!target) {
            Log::Error("Unregistered component type: " + type);
            continue;
        }
        // New components are recorded too, or a later entry of the same type would overwrite this
        // one instead of adding another.
        overridden.push_back(target);
        FieldReader reader(cnode, docRoot, ctx, go.name() + "/" + type);
        target->Fields(reader);
    }
}

GameObject* BuildNode(const Json& node, GameObject* parent, GameObject* docRoot, BuildContext& ctx,
                      std::unique_ptr<GameObject>* owner) {
    if (!node.is_object()) {
        Log::Error("Document node is not an object: " + ctx.source);
        return nullptr;
    }
    // Tested before the counter goes up, so 64 levels are built and the 65th is refused. The early
    // returns must stay above the increment, or the count would drift.
    if (ctx.depth >= kMaxDepth) {
        Log::Error("Document nested too deep: " + ctx.source);
        return nullptr;
    }
    ++ctx.depth;
    GameObject* go = nullptr;
    auto templateMember = node.find("template");
    const bool fromTemplate = templateMember != node.end() && templateMember->is_string();
    if (fromTemplate) {
        go = BuildFromTemplate(templateMember->get<std::string>(), parent, ctx, owner);
    } else {
        go = NewObject(parent, owner);
    }
    // Null when the template could not be built. The node is then dropped with its components and
    // children, but the depth still has to be lowered below.
    if (go) {
        // The first object of a document or template becomes the base for the relative references
        // of everything below it.
        if (!docRoot) {
            docRoot = go;
        }
        // Applied after the template was expanded, which is what lets the node's members win over
        // the template's.
        ApplyObjectMembers(*go, node, ctx);
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
            BuildComponents(*comps, *go, fromTemplate, docRoot, ctx);
        }
        if (auto kids = node.find("children"); kids != node.end() && kids->is_array()) {
            for (const Json& child : *kids) {
                // The result is ignored: a child that cannot be built is left out and its siblings
                // carry on. Owner can be null because the child has a parent.
                BuildNode(child, go, docRoot, ctx, nullptr);
            }
        }
    }
    --ctx.depth;
    return go;
}

void RunDeferred(BuildContext& ctx) {
    // Resolving may not add more work, but keep the loop honest if it ever does.
    for (size_t i = 0; i < ctx.deferred.size(); ++i) {
        // Run from a copy, because a job that adds another may make the vector move its elements
        // while this one is still running.
        auto job = ctx.deferred[i];
        job();
    }
    ctx.deferred.clear();
}

}  // namespace

// The parent must not be null, as no owner is passed for a free-standing root. The result is null
// when the node is no object or its template cannot be built.
GameObject* DocumentBuilder::Build(Scene& scene, const Json& node, GameObject* parent,
                                   std::string_view source, const Vector3* worldPosition) {
    BuildContext ctx{&scene, scene.templates(), {}, std::string(source), {}, 0};
    std::vector<Component*> pending;
    // The components collected in pending are awoken further down, once references and position
    // are set, so an awake sees the finished tree.
    scene.buildStack_.push_back(&pending);
    GameObject* root = BuildNode(node, parent, nullptr, ctx, nullptr);
    // Waits for the whole tree because a reference may name an object that comes later in the
    // document.
    RunDeferred(ctx);
    if (root && worldPosition) {
        root->SetPosition(*worldPosition);
    }
    // Pending is a local, so its address must be off the stack before this returns. Taking it off
    // before the awakes also keeps components made during them out of a list that has already been
    // copied.
    scene.buildStack_.pop_back();
    // Held as Refs because one component's awake may destroy another that is still waiting; those
    // then come back null and are skipped.
    std::vector<Ref<Component>> toAwake(pending.begin(), pending.end());
    for (auto& c : toAwake) {
        if (Component* live = c.Get()) {
            scene.AwakeComponent(live);
        }
    }
    return root;
}

// A template the library knows is built from its own document. Anything else is serialized first,
// so a copy carries just what the serializer writes: registered components and the fields they
// list.
GameObject* DocumentBuilder::Instantiate(Scene& scene, const GameObject& original,
                                         GameObject* parent, const Vector3* worldPosition) {
    if (original.IsTemplate() && scene.templates()) {
        if (const Json* doc = scene.templates()->DocumentOf(&original)) {
            return Build(scene, *doc, parent, scene.templates()->PathOf(&original), worldPosition);
        }
    }
    return Build(scene, Serialize(original, scene.templates()), parent, {}, worldPosition);
}

std::unique_ptr<GameObject> DocumentBuilder::BuildTemplate(const Json& node,
                                                           TemplateLibrary* library,
                                                           std::string_view source) {
    // The null scene means that nothing is queued for awaking and that "/" paths resolve to null.
    BuildContext ctx{nullptr, library, {}, std::string(source), {}, 0};
    if (!source.empty()) {
        // The template being built counts as open from the start, so a node inside it that names
        // it is refused at once.
        ctx.expanding.emplace_back(source);
    }
    std::unique_ptr<GameObject> owner;
    BuildNode(node, nullptr, nullptr, ctx, &owner);
    RunDeferred(ctx);
    return owner;
}

namespace {

// Writes the tree with templates already expanded: no "template" member appears, and the copied
// parts are written out in full. The same root is passed all the way down, so references at any
// depth are relative to the top object.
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
        // A component without a registered name could not be created again when read, so it is
        // left out, as are dead ones.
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
    // Made an object up front so that a component without fields gives {} and not null.
    Json out = Json::object();
    FieldWriter writer(out, root, library);
    component.Fields(writer);
    return out;
}

}  // namespace engine
