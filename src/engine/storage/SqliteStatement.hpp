// A prepared SQLite statement that finalises itself, and the cause of an SQLite failure in
// words a log reader can act on (message, extended code and the system's error).
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace engine {

inline std::string SqliteCause(sqlite3* db) {
    if (!db) {
        return "out of memory";
    }
    std::string cause = sqlite3_errmsg(db);
    cause += " (code " + std::to_string(sqlite3_extended_errcode(db));
    if (int sys = sqlite3_system_errno(db); sys != 0) {
        cause += ", errno " + std::to_string(sys);
    }
    return cause + ")";
}

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, const char* sql) {
        prepareCode_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (prepareCode_ != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    int prepareCode() const { return prepareCode_; }
    sqlite3_stmt* get() const { return stmt_; }
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int index, sqlite3_int64 value) { sqlite3_bind_int64(stmt_, index, value); }
    // SQLITE_ROW, SQLITE_DONE or an error code; a statement that failed to prepare answers
    // with the code of that failure.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : prepareCode_; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        int size = sqlite3_column_bytes(stmt_, column);
        return std::string(text ? text : "", static_cast<size_t>(size));
    }
    sqlite3_int64 Int(int column) const { return sqlite3_column_int64(stmt_, column); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareCode_ = SQLITE_OK;
};

}  // namespace engine
