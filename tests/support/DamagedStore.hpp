// Store files damaged the ways a hostile world damages them: cut short, overwritten, replaced
// by someone else's file or a folder, a page of a record ruined, held by another program. The
// sound store they start from keeps a small record first and a large one (spread over many
// overflow pages) after it, so a ruined page in the middle of the file hits the large one.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/PreferenceStore.hpp"

namespace damaged_store {

constexpr size_t kPageSize = 4096;

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the records (in order) and closes the store, so the file holds them all.
inline void WriteSound(const std::filesystem::path& file,
                       const std::vector<std::pair<std::string, std::string>>& records) {
    engine::PreferenceStore store(file);
    for (const auto& [key, value] : records) {
        store.SetString(key, value);
    }
}

inline void Truncate(const std::filesystem::path& file, size_t pages) {
    std::filesystem::resize_file(file, pages * kPageSize);
}

// Page numbers count from 1, as SQLite's do.
inline void RuinPage(const std::filesystem::path& file, size_t page) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>((page - 1) * kPageSize));
    f << std::string(kPageSize, '\xff');
}

inline void OverwriteStart(const std::filesystem::path& file, const std::string& bytes) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f << bytes;
}

inline void MakeForeign(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                 "INSERT INTO notes (body) VALUES ('not a game''s store');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

inline void ReplaceWithFolder(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "inside");
}

// The damaged files moved aside beside `file`, without their companions.
inline std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    std::string prefix = file.filename().string() + engine::PreferenceStore::kDamagedFileInfix;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Another program's connection that holds the store for itself until it is destroyed.
class ExclusiveHolder {
  public:
    explicit ExclusiveHolder(const std::filesystem::path& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                     nullptr);
    }
    ~ExclusiveHolder() {
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    ExclusiveHolder(const ExclusiveHolder&) = delete;
    ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace damaged_store
