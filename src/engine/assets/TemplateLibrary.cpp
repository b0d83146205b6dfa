/*
 * Caches template documents and the object trees built from them, keyed by normalized path. Load
 * parses a file on first use, and Get builds the tree only when it is first asked for. The builder
 * is given this library, so building one template can call back for others while the first is
 * unfinished. A reverse map leads from a built root to its path and document.
 */
#include "engine/assets/TemplateLibrary.hpp"

#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/scene/Document.hpp"

namespace engine {

bool ReadTextFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // An empty file counts as success with empty text, because only a read error on the input
    // stream is tested.
    return !in.bad();
}

TemplateLibrary::TemplateLibrary(std::filesystem::path assetsDir)
    : assetsDir_(std::move(assetsDir)) {}

TemplateLibrary::~TemplateLibrary() = default;

// "/ui/menu" becomes "ui/menu.json", and "ui/menu.json" stays as it is. Both spellings therefore
// share one entry, and normalizing twice changes nothing.
std::string TemplateLibrary::Normalize(const std::string& path) {
    std::string p = path;
    while (p.starts_with('/')) {
        p.erase(0, 1);
    }
    if (std::filesystem::path(p).extension().empty()) {
        p += ".json";
    }
    return p;
}

TemplateLibrary::Entry* TemplateLibrary::Load(const std::string& path) {
    std::string key = Normalize(path);
    if (auto it = entries_.find(key); it != entries_.end()) {
        return &it->second;
    }
    std::string text;
    // A key containing ".." is refused before the disk is touched, even when the dots are part of
    // a name such as "a..b.json".
    if (key.find("..") != std::string::npos || !ReadTextFile(assetsDir_ / key, text)) {
        Log::Error("Reading the template failed: " + key);
        return nullptr;
    }
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Template is not a valid JSON object: " + key);
        return nullptr;
    }
    // The entry is created only after parsing succeeded, so every stored entry has a document.
    // Failures are not remembered: the next call reads the file again.
    Entry& e = entries_[key];
    e.doc = std::make_shared<Json>(std::move(doc));
    return &e;
}

const Json* TemplateLibrary::Document(const std::string& path) {
    Entry* e = Load(path);
    return e ? e->doc.get() : nullptr;
}

GameObject* TemplateLibrary::Get(const std::string& path) {
    Entry* e = Load(path);
    if (!e) {
        return nullptr;
    }
    if (!e->root) {
        // If A needs B and B needs A, the inner Get(A) finds no root but the flag set, and returns
        // null instead of recursing forever.
        if (e->building) {
            Log::Error("Template refers to itself: " + Normalize(path));
            return nullptr;
        }
        e->building = true;
        std::shared_ptr<Json> doc = e->doc;
        std::unique_ptr<GameObject> root =
            DocumentBuilder::BuildTemplate(*doc, this, Normalize(path));
        e = Load(path);  // the map may have grown while building
        // Cleared even when the builder returned null, so a later Get tries again instead of
        // reporting a self-reference.
        e->building = false;
        e->root = std::move(root);
        if (e->root) {
            pathOf_[e->root.get()] = Normalize(path);
        }
    }
    return e->root.get();
}

const Json* TemplateLibrary::DocumentOf(const GameObject* templateRoot) const {
    auto it = pathOf_.find(templateRoot);
    if (it == pathOf_.end()) {
        return nullptr;
    }
    // The lookup cannot miss: pathOf_ is filled only by Get from loaded entries, and entries are
    // not erased.
    return entries_.at(it->second).doc.get();
}

std::string TemplateLibrary::PathOf(const GameObject* templateRoot) const {
    auto it = pathOf_.find(templateRoot);
    return it == pathOf_.end() ? std::string() : it->second;
}

}  // namespace engine
