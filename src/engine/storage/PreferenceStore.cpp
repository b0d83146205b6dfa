#include "engine/storage/PreferenceStore.hpp"

#include <sqlite3.h>

#include "engine/core/Log.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

// In the browser the data folder lives in memory, mirrored to IndexedDB by the page; each
// committed write is mirrored at once, so what a desktop run would have on disk survives a reload.
void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
    EM_ASM({ blockfieldPersistDataFolder(); });
#endif
}

// A prepared statement that finalises itself.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            Log::Error(std::string("偏好存储语句准备失败: ") + sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    void Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) {
        Log::Error("偏好存储无法打开: " + file.string() + " " + sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
#ifdef __EMSCRIPTEN__
    // A write-ahead log needs memory shared through its -shm file, which the browser's
    // in-memory folder only imitates: a reload could read a stale index and miss the last
    // saves. The rollback journal keeps each write whole without it.
    const char* setup =
        "PRAGMA journal_mode=DELETE;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL);";
#else
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL);";
#endif
    char* err = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error(std::string("偏好存储初始化失败: ") + (err ? err : ""));
        sqlite3_free(err);
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

PreferenceStore::~PreferenceStore() {
    sqlite3_close(db_);
}

std::optional<std::string> PreferenceStore::Read(const std::string& key) const {
    if (!db_) {
        return std::nullopt;
    }
    Statement st(db_, "SELECT value FROM prefs WHERE key = ?1;");
    if (!st.get()) {
        return std::nullopt;
    }
    st.Bind(1, key);
    if (sqlite3_step(st.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    int size = sqlite3_column_bytes(st.get(), 0);
    return std::string(text ? text : "", static_cast<size_t>(size));
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return Read(key).has_value();
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    return Read(key).value_or(defaultValue);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    if (!db_) {
        return false;
    }
    // A single statement in autocommit mode is one transaction.
    Statement st(db_,
                 "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
    if (!st.get()) {
        return false;
    }
    st.Bind(1, key);
    st.Bind(2, value);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        Log::Error(std::string("偏好存储写入失败: ") + sqlite3_errmsg(db_));
        return false;
    }
    PersistDataFolder();
    return true;
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    if (!db_) {
        return false;
    }
    Statement st(db_, "DELETE FROM prefs WHERE key = ?1;");
    if (!st.get()) {
        return false;
    }
    st.Bind(1, key);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        return false;
    }
    PersistDataFolder();
    return true;
}

}  // namespace engine
