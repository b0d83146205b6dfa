// Backups of records the game could not use, kept in the store beside the record as dated
// generations ("UserDatas.corrupt.20261225-040501", oldest first by name; a plain
// "UserDatas.corrupt" from earlier versions counts as the oldest). A few generations are kept
// per record; the same text twice in a row is kept once, so a record that fails at every start
// does not push out the older ones. A backup can be brought back in place of its record.
#pragma once

#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.hpp"

namespace engine::StoreBackups {

inline constexpr int kGenerations = 5;
inline constexpr const char* kInfix = ".corrupt";

// Keeps `text`, the unusable stored text of `key`, and tells the store's troubles. Returns the
// backup's key; empty when it could not be written (logged).
std::string Keep(PreferenceStore& store, const std::string& key, const std::string& text);
// The backups of `key`, oldest first.
std::vector<std::string> Of(const PreferenceStore& store, const std::string& key);
// Every backup in the store, by name.
std::vector<std::string> All(const PreferenceStore& store);
// Puts a backup back as its record; `name` is a backup's key, or a record's key for its newest
// backup. The record it replaces is kept as a backup first. `message` says what was done or
// why nothing was.
bool Restore(PreferenceStore& store, const std::string& name, std::string& message);

}  // namespace engine::StoreBackups
