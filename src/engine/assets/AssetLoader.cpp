/*
 * Answers asset requests by key from a queue, on the thread that calls Update. Each asynchronous
 * method wraps its callback in a closure, and Enqueue stores that with the current frame number
 * and a flag for a forced failure. The catalogue lookup and the file or template access happen
 * only when Update runs the closure, so a request sees the files as they are at delivery.
 * BeginFrame has to advance the frame number, or queued requests never become due.
 */
#include "engine/assets/AssetLoader.hpp"

#include <algorithm>

#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

AssetLoader::AssetLoader(std::filesystem::path assetsDir, TemplateLibrary& templates, Scene& scene)
    : assetsDir_(std::move(assetsDir)), templates_(templates), scene_(scene) {
    LoadCatalog();
}

void AssetLoader::LoadCatalog() {
    std::string text;
    if (!ReadTextFile(assetsDir_ / "catalog.json", text)) {
        Log::Error("Asset catalogue missing: " + (assetsDir_ / "catalog.json").string());
        return;
    }
    Json j = Json::parse(text, nullptr, false);
    // Parsing with exceptions off yields a discarded value for broken text, so this one test
    // covers both bad syntax and a wrong top-level type. The catalogue then stays empty and every
    // key resolves to no files.
    if (!j.is_object()) {
        Log::Error("Asset catalogue is not a valid JSON object");
        return;
    }
    for (auto& [key, value] : j.items()) {
        catalog_[key] = value;
    }
}

std::vector<std::string> AssetLoader::FilesOf(const std::string& key) const {
    auto it = catalog_.find(key);
    if (it == catalog_.end()) {
        return {};
    }
    std::vector<std::string> entries;
    if (it->second.is_string()) {
        entries.push_back(it->second.get<std::string>());
    } else if (it->second.is_array()) {
        for (const Json& e : it->second) {
            if (e.is_string()) {
                entries.push_back(e.get<std::string>());
            }
        }
    }
    std::vector<std::string> files;
    for (const std::string& entry : entries) {
        std::filesystem::path full = assetsDir_ / entry;
        std::error_code ec;
        // With an error code, a missing path counts as "not a folder" instead of throwing. It is
        // passed on as a file name, and the failure shows when the file is read.
        if (std::filesystem::is_directory(full, ec)) {
            std::vector<std::string> inFolder;
            for (const auto& f : std::filesystem::directory_iterator(full, ec)) {
                if (f.path().extension() == ".json") {
                    // Made relative with forward slashes, the same form as a file entry in the
                    // catalogue.
                    inFolder.push_back(
                        std::filesystem::relative(f.path(), assetsDir_).generic_string());
                }
            }
            // Directory iteration has no defined order. Sorting inside the folder makes results
            // repeatable, while the catalogue's own order of entries is kept.
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.push_back(entry);
        }
    }
    return files;
}

void AssetLoader::Enqueue(const std::string& key, std::function<void(bool fail)> complete) {
    bool fail = false;
    if (auto it = failures_.find(key); it != failures_.end() && it->second > 0) {
        // The count is used up when the request is made, not when it completes. After
        // FailNext(key, 2) it goes 2, 1, 0: two requests fail and the third runs normally,
        // whichever method makes them.
        fail = --it->second >= 0;
    }
    pending_.push_back({frame_, fail, std::move(complete)});
}

void AssetLoader::LoadAssetAsync(const std::string& key, AssetCallback done) {
    Enqueue(key, [this, key, done = std::move(done)](bool fail) {
        Asset asset{key, {}, {}};
        std::vector<std::string> files = FilesOf(key);
        bool ok = !fail && !files.empty();
        if (ok) {
            asset.path = files.front();
            ok = ReadTextFile(assetsDir_ / asset.path, asset.text);
        }
        // Forced failures are not logged, so the log shows only real ones.
        if (!ok && !fail) {
            Log::Error("Asset load failed: " + key);
        }
        done(ok, asset);
    });
}

void AssetLoader::LoadAssetsAsync(const std::string& key, TemplatesCallback done) {
    Enqueue(key, [this, key, done = std::move(done)](bool fail) {
        std::vector<GameObject*> all;
        bool ok = !fail;
        if (ok) {
            std::vector<std::string> files = FilesOf(key);
            ok = !files.empty();
            for (const std::string& f : files) {
                if (GameObject* t = templates_.Get(f)) {
                    all.push_back(t);
                } else {
                    ok = false;
                }
            }
            if (!ok) {
                Log::Error("Asset load failed: " + key);
                // All or nothing: every file is tried, but a single failure empties the list, so
                // the callback never sees a partial set.
                all.clear();
            }
        }
        done(ok, all);
    });
}

void AssetLoader::InstantiateAsync(const std::string& key, GameObject* parent,
                                   InstanceCallback done) {
    Ref<GameObject> parentRef = parent;
    // Tells a request made without a parent from one whose parent reference has gone empty while
    // waiting. The second must fail rather than create an instance with no parent.
    bool hadParent = parent != nullptr;
    Enqueue(key, [this, key, parentRef, hadParent, done = std::move(done)](bool fail) {
        std::vector<std::string> files = fail ? std::vector<std::string>{} : FilesOf(key);
        GameObject* original = files.empty() ? nullptr : templates_.Get(files.front());
        if (!original || (hadParent && !parentRef)) {
            if (!fail) {
                Log::Error("Asset instantiation failed: " + key);
            }
            done(false, nullptr);
            return;
        }
        done(true, scene_.Instantiate(original, parentRef.Get()));
    });
}

void AssetLoader::ReleaseInstance(GameObject* instance) {
    Destroy(instance);
}

void AssetLoader::FailNext(const std::string& key, int times) {
    // Replaces any remaining count instead of adding to it, so 0 cancels failures still
    // outstanding.
    failures_[key] = times;
}

void AssetLoader::Update() {
    // Completions may request again; those wait for a later frame.
    std::vector<Request> due;
    std::vector<Request> later;
    // The comparison is strict: a request stamped with frame 5 stays queued during frame 5 and is
    // delivered once frame_ is 6 or more.
    for (auto& r : pending_) {
        (r.frame < frame_ ? due : later).push_back(std::move(r));
    }
    // Must happen before the callbacks run, since they may call Enqueue; assigning afterwards
    // would throw those new requests away.
    pending_ = std::move(later);
    for (auto& r : due) {
        r.complete(r.fail);
    }
}

}  // namespace engine
