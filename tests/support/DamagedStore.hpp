// Store files damaged the ways a hostile world damages them: cut short, overwritten, replaced
// by someone else's file or a folder, a page of a record ruined, our table changed, another
// database's write-ahead log beside it, held by another program. The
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

inline void TruncateBytes(const std::filesystem::path& file, size_t bytes) {
    std::filesystem::resize_file(file, bytes);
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

// A column more in our table, as another tool might add one; every row keeps its key and value.
inline void AddColumn(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "ALTER TABLE prefs ADD COLUMN note TEXT DEFAULT 'added';", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
}

// Runs `sql` on the database `file` in write-ahead-log mode and, before closing it, copies its
// files with `suffixes` ("" the file itself, "-wal", "-shm") to `copy` + suffix: what a crash of
// its program at that moment leaves, commits in the log never folded into the file.
inline void CopyAsACrashLeavesIt(const std::filesystem::path& file, const std::string& sql,
                                 const std::filesystem::path& copy,
                                 const std::vector<std::string>& suffixes) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, ("PRAGMA journal_mode=WAL;" + sql).c_str(), nullptr, nullptr, nullptr);
    for (const std::string& suffix : suffixes) {
        std::filesystem::copy_file(file.string() + suffix, copy.string() + suffix,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    sqlite3_close(db);
}

// The write-ahead log of another, small database, left under the store's log name.
inline void PlantForeignLog(const std::filesystem::path& file) {
    std::filesystem::path other = file.parent_path() / "other.sqlite3";
    CopyAsACrashLeavesIt(other,
                         "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                         "INSERT INTO prefs VALUES ('UserDatas', '{\"gold\":1}');",
                         file, {"-wal"});
    std::filesystem::remove(other);
}

inline void ReplaceWithFolder(const std::filesystem::path& file) {
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "inside");
}

// The damaged files moved aside beside `file`, without their companions; for a store's
// companion ("prefs.sqlite3-wal"), its own copies moved aside.
inline std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    std::string name = file.filename().string();
    std::string suffix;
    for (const char* companion : {"-wal", "-shm"}) {
        if (name.ends_with(companion)) {
            suffix = companion;
            name.resize(name.size() - suffix.size());
        }
    }
    std::string prefix = name + engine::PreferenceStore::kDamagedFileInfix;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        std::string foundName = entry.path().filename().string();
        bool companion = foundName.ends_with("-wal") || foundName.ends_with("-shm");
        if (foundName.rfind(prefix, 0) == 0 &&
            (suffix.empty() ? !companion : foundName.ends_with(suffix))) {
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
