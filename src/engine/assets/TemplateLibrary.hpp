// Template documents by path under the assets folder, each parsed and built once into a
// template object tree that Instantiate copies. Templates live as long as the library.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Json.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

class TemplateLibrary {
  public:
    explicit TemplateLibrary(std::filesystem::path assetsDir);
    ~TemplateLibrary();

    // The template root built from the document at `path`; null (logged) when unreadable.
    GameObject* Get(const std::string& path);
    // The parsed document at `path`; null (logged) when unreadable.
    const Json* Document(const std::string& path);
    const Json* DocumentOf(const GameObject* templateRoot) const;
    std::string PathOf(const GameObject* templateRoot) const;

    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    static std::string Normalize(const std::string& path);

  private:
    struct Entry {
        std::shared_ptr<Json> doc;
        std::unique_ptr<GameObject> root;
        bool building = false;
    };
    Entry* Load(const std::string& path);

    std::filesystem::path assetsDir_;
    std::map<std::string, Entry> entries_;
    std::unordered_map<const GameObject*, std::string> pathOf_;
};

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::filesystem::path& path, std::string& out);

}  // namespace engine
