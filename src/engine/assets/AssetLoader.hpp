// Asynchronous assets by key. The catalogue (assets/catalog.json) maps a key to a file or to a
// folder (every .json file in it, by file name). A request completes on the main thread in a
// later frame, with a success flag; a key can be told to fail a number of times (tests).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

class TemplateLibrary;
class Scene;

struct Asset {
    std::string key;
    std::string path;  // relative to the assets folder
    std::string text;
    // The text parsed as JSON (discarded value when it is not JSON).
    Json Parse() const { return Json::parse(text, nullptr, false); }
};

class AssetLoader {
  public:
    using AssetCallback = std::function<void(bool ok, const Asset& asset)>;
    using TemplatesCallback = std::function<void(bool ok, const std::vector<GameObject*>& all)>;
    using InstanceCallback = std::function<void(bool ok, GameObject* instance)>;

    AssetLoader(std::filesystem::path assetsDir, TemplateLibrary& templates, Scene& scene);

    // A text or data asset (the first file of the key).
    void LoadAssetAsync(const std::string& key, AssetCallback done);
    // Every template under the key.
    void LoadAssetsAsync(const std::string& key, TemplatesCallback done);
    // A copy of the key's template as a child of `parent`.
    void InstantiateAsync(const std::string& key, GameObject* parent, InstanceCallback done);
    // Gives back an instance made by InstantiateAsync.
    void ReleaseInstance(GameObject* instance);

    // The next `times` requests of `key` fail.
    void FailNext(const std::string& key, int times);
    // The engine marks the start of each frame; requests made from then on (or between this
    // frame and the next) are answered in the next frame's Update.
    void BeginFrame(long frame) { frame_ = frame; }
    // Delivers the requests made before this frame began.
    void Update();
    size_t PendingCount() const { return pending_.size(); }

    // The catalogue's file list for a key (empty when unknown).
    std::vector<std::string> FilesOf(const std::string& key) const;

  private:
    struct Request {
        long frame;
        bool fail;
        std::function<void(bool fail)> complete;
    };
    void Enqueue(const std::string& key, std::function<void(bool fail)> complete);
    void LoadCatalog();

    std::filesystem::path assetsDir_;
    TemplateLibrary& templates_;
    Scene& scene_;
    std::map<std::string, Json> catalog_;
    std::map<std::string, int> failures_;
    std::vector<Request> pending_;
    long frame_ = -1;
};

}  // namespace engine
