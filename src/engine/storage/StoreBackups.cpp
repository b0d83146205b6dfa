#include "engine/storage/StoreBackups.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Json.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/UtcStamp.hpp"

namespace engine::StoreBackups {
namespace {

// Dated, and after every existing backup of the key: a second one within the same second
// gets a counter (-02, -03...) past the highest in use.
std::string NewBackupKey(const std::vector<std::string>& existing, const std::string& key) {
    std::string base = key + kInfix + "." + UtcStamp();
    // 1 means the stamp is still free and the bare name is used. With the bare name taken, next
    // becomes 2; with -02 there as well, atoi reads 2 and next becomes 3.
    int next = 1;
    for (const std::string& name : existing) {
        if (name == base) {
            next = std::max(next, 2);
        } else if (name.rfind(base + "-", 0) == 0) {
            next = std::max(next, std::atoi(name.c_str() + base.size() + 1) + 1);
        }
    }
    if (next == 1) {
        return base;
    }
    char counter[16];
    std::snprintf(counter, sizeof counter, "-%02d", next);
    return base + counter;
}

// The changes that add `text` as the newest backup of `key` and drop the generations beyond
// the bound; none when the newest backup holds that text already.
std::vector<PreferenceStore::Change> KeepChanges(const PreferenceStore& store,
                                                 const std::string& key, const std::string& text,
                                                 std::string& backupKey) {
    std::vector<std::string> existing = Of(store, key);
    // Only the newest backup is compared. An empty result with backupKey set means there is
    // nothing to write, not a failure.
    if (!existing.empty() && store.GetString(existing.back()) == text) {
        backupKey = existing.back();
        return {};
    }
    backupKey = NewBackupKey(existing, key);
    std::vector<PreferenceStore::Change> changes{{backupKey, text}};
    // Counts the backup being added: with 5 existing, i = 0 gives 5 < 6 and the oldest goes, i = 1
    // gives 6 < 6 and stops. Adding on both sides avoids the unsigned wrap a subtraction would
    // cause with few backups.
    for (size_t i = 0; i + kGenerations < existing.size() + 1; ++i) {
        changes.push_back({existing[i], std::nullopt});
    }
    return changes;
}

}  // namespace

std::vector<std::string> Of(const PreferenceStore& store, const std::string& key) {
    std::vector<std::string> names;
    std::string plain = key + kInfix;
    for (std::string& name : store.Keys(plain)) {
        // The prefix also matches names such as A.corruptB, which are not generations of A.
        if (name == plain || name.compare(plain.size(), 1, ".") == 0) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::vector<std::string> All(const PreferenceStore& store) {
    std::vector<std::string> names;
    for (std::string& name : store.Keys("")) {
        if (name.find(kInfix) != std::string::npos) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::string Keep(PreferenceStore& store, const std::string& key, const std::string& text) {
    std::string backupKey;
    std::vector<PreferenceStore::Change> changes = KeepChanges(store, key, text, backupKey);
    if (!changes.empty() && !store.Write(changes)) {
        Log::Error("Save backup failed: " + key);
        backupKey.clear();
    }
    store.ReportTrouble(StoreTroubleKind::RecordKeptAside, backupKey.empty() ? key : backupKey);
    return backupKey;
}

bool Restore(PreferenceStore& store, const std::string& name, std::string& message) {
    std::string backup = name;
    size_t infix = name.find(kInfix);
    if (infix == std::string::npos) {
        std::vector<std::string> generations = Of(store, name);
        if (generations.empty()) {
            message = "no backup of " + name;
            return false;
        }
        backup = generations.back();
        infix = backup.find(kInfix);
    } else if (!store.HasKey(name)) {
        message = "no backup named " + name;
        return false;
    }
    std::string key = backup.substr(0, infix);
    std::string text = store.GetString(backup);
    // Every record of ours is a JSON text: anything else would only be kept aside again at
    // the next start, pushing out an older backup.
    if (!Json::accept(text)) {
        message = backup + " is not a readable record (not JSON); nothing was changed";
        return false;
    }
    std::vector<PreferenceStore::Change> changes;
    std::string kept;
    if (store.HasKey(key) && store.GetString(key) != text) {
        changes = KeepChanges(store, key, store.GetString(key), kept);
        // The restored backup stays too, even if it is the oldest generation.
        std::erase_if(changes, [&backup](const auto& c) { return c.key == backup; });
    }
    changes.push_back({key, text});
    if (!store.Write(changes)) {
        message = "cannot write " + key + " (see the log)";
        return false;
    }
    message = "restored " + key + " from " + backup;
    if (!kept.empty()) {
        message += "; the record it replaced is kept as " + kept;
    }
    return true;
}

}  // namespace engine::StoreBackups
