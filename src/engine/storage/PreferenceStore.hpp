// The game's key-value store: one SQLite database file in the data directory. Every write is
// its own transaction, so a crash leaves either the old value or the new one, never half.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceStore {
  public:
    // Opens (creating) the database; on failure the store stays empty and logs why.
    explicit PreferenceStore(const std::filesystem::path& file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);

  private:
    std::optional<std::string> Read(const std::string& key) const;
    sqlite3* db_ = nullptr;
};

}  // namespace engine
