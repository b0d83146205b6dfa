/*
 * Judges an open database by SQLite's integrity check and the shape of its prefs table, and reads
 * rows out of a damaged one. InspectStore takes its verdict from the first query that fails, while
 * SalvageStore treats failures as gaps: it gathers rowids first, then reads each row alone and
 * files it as a record, a lost key or a bare count. Neither closes the connection, which stays the
 * caller's.
 */
#include "engine/storage/StoreSalvage.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "engine/storage/SqliteStatement.hpp"

namespace engine {
namespace {

StoreVerdict VerdictOfCode(int code) {
    // The low byte holds the primary code, so extended codes fall in with it:
    // SQLITE_BUSY_RECOVERY, 261, gives 5, which is SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreVerdict::Busy;
        case SQLITE_NOTADB:
            return StoreVerdict::NotADatabase;
        default:
            return StoreVerdict::Damaged;
    }
}

// Our table: text keys and values, as this store has always made it.
bool HasPrefsShape(sqlite3* db, std::string& cause) {
    SqliteStatement info(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid;");
    std::vector<std::string> columns;
    int rc;
    while ((rc = info.Step()) == SQLITE_ROW) {
        columns.push_back(info.Text(0));
    }
    // cause is set only when the query fails; a readable table with other columns leaves it empty
    // and the caller supplies the wording.
    if (rc != SQLITE_DONE) {
        cause = SqliteCause(db);
        return false;
    }
    return columns == std::vector<std::string>{"key", "value"};
}

// Rowids in the order a statement yields them, up to the first failure.
void CollectRowids(sqlite3* db, const char* sql, std::set<sqlite3_int64>& rowids,
                   std::map<sqlite3_int64, std::string>* keys) {
    SqliteStatement st(db, sql);
    while (st.Step() == SQLITE_ROW) {
        rowids.insert(st.Int(0));
        if (keys) {
            (*keys)[st.Int(0)] = st.Text(1);
        }
    }
}

}  // namespace

StoreInspection InspectStore(sqlite3* db) {
    StoreInspection result;
    {
        SqliteStatement check(db, "PRAGMA integrity_check;");
        std::vector<std::string> faults;
        int rc;
        while ((rc = check.Step()) == SQLITE_ROW) {
            if (std::string line = check.Text(0); line != "ok") {
                faults.push_back(std::move(line));
            }
        }
        if (rc != SQLITE_DONE) {
            result.verdict = VerdictOfCode(check.ok() ? sqlite3_extended_errcode(db) : rc);
            result.cause = SqliteCause(db);
            return result;
        }
        if (!faults.empty()) {
            result.verdict = StoreVerdict::Damaged;
            result.cause = faults.front();
            if (faults.size() > 1) {
                result.cause += " (+" + std::to_string(faults.size() - 1) + " more)";
            }
        }
    }
    SqliteStatement tables(db,
                           "SELECT count(*), sum(name = 'prefs') FROM sqlite_schema "
                           "WHERE type = 'table';");
    if (tables.Step() != SQLITE_ROW) {
        result.verdict = VerdictOfCode(sqlite3_extended_errcode(db));
        result.cause = SqliteCause(db);
        return result;
    }
    // Without tables sum() yields NULL, which Int reads as 0. A new, empty file returns below with
    // its verdict still Sound.
    bool empty = tables.Int(0) == 0;
    bool hasPrefs = tables.Int(1) > 0;
    if (empty) {
        return result;
    }
    std::string shapeCause;
    if (!hasPrefs || !HasPrefsShape(db, shapeCause)) {
        // A file with faults stays Damaged and keeps its first fault as the cause, even when our
        // table is absent.
        if (result.verdict == StoreVerdict::Sound) {
            result.verdict = StoreVerdict::Foreign;
            result.cause = shapeCause.empty() ? "it holds no preference table of ours" : shapeCause;
        }
    }
    return result;
}

StoreSalvage SalvageStore(sqlite3* db) {
    // Lets a file cut short be read up to its end instead of refused whole; nothing is ever
    // written to the damaged file.
    sqlite3_exec(db, "PRAGMA writable_schema=ON;", nullptr, nullptr, nullptr);
    std::set<sqlite3_int64> rowids;
    std::map<sqlite3_int64, std::string> indexKeys;
    // Each walk ends at its first failure, so opposite directions close in on the damage. If rows
    // 41 to 60 of 100 are unreadable, the table walks can give 1 to 40 and 100 down to 61, and the
    // key index may still supply 41 to 60 with their keys. A row that no walk reaches is not
    // counted.
    CollectRowids(db, "SELECT rowid FROM prefs NOT INDEXED ORDER BY rowid;", rowids, nullptr);
    CollectRowids(db, "SELECT rowid FROM prefs NOT INDEXED ORDER BY rowid DESC;", rowids, nullptr);
    CollectRowids(db, "SELECT rowid, key FROM prefs ORDER BY key;", rowids, &indexKeys);
    CollectRowids(db, "SELECT rowid, key FROM prefs ORDER BY key DESC;", rowids, &indexKeys);

    StoreSalvage salvage;
    std::set<std::string> saved;
    for (sqlite3_int64 rowid : rowids) {
        SqliteStatement row(db, "SELECT key, value FROM prefs NOT INDEXED WHERE rowid = ?1;");
        row.Bind(1, rowid);
        // Text would turn a NULL into an empty string, so such a row counts as lost instead of
        // being saved with an invented value.
        if (row.Step() == SQLITE_ROW && sqlite3_column_type(row.get(), 0) != SQLITE_NULL &&
            sqlite3_column_type(row.get(), 1) != SQLITE_NULL) {
            std::string key = row.Text(0);
            // A damaged key index may point twice at one key; the table row decides.
            if (saved.insert(key).second) {
                salvage.records.emplace_back(std::move(key), row.Text(1));
            }
            continue;
        }
        if (auto named = indexKeys.find(rowid); named != indexKeys.end()) {
            salvage.lostKeys.push_back(named->second);
        } else {
            ++salvage.lostUnnamed;
        }
    }
    // The index may list one key at two rowids, one unreadable and one read; that key was saved
    // and is not lost.
    std::erase_if(salvage.lostKeys, [&saved](const std::string& k) { return saved.count(k) > 0; });
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(salvage.lostKeys.begin(), salvage.lostKeys.end());
    salvage.lostKeys.erase(std::unique(salvage.lostKeys.begin(), salvage.lostKeys.end()),
                           salvage.lostKeys.end());
    return salvage;
}

}  // namespace engine
