/*
 * Judges whether an open SQLite database is a sound store of ours, and reads what it can out of
 * one that is not. InspectStore sums up its checks in a verdict and a cause. SalvageStore gathers
 * rowids by walking the table and its key index from both ends, then fetches each row on its own,
 * so one failure does not end the rescue. SalvageWithNewFirstPage puts a fresh first page on a
 * copy at the scratch path and runs SalvageStore on that copy.
 */
#include "engine/storage/StoreSalvage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/assets/TemplateLibrary.hpp"
#include "engine/core/OwnFiles.hpp"
#include "engine/storage/SqliteStatement.hpp"

namespace engine {
namespace {

// The mask drops the extended part of the code: 261 (SQLITE_BUSY_RECOVERY) becomes 5, SQLITE_BUSY.
// A code not named here counts as damage.
StoreVerdict VerdictOfCode(int code) {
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

// The columns of our table, in order; none when it cannot be read (`cause` says why).
std::vector<std::string> PrefsColumns(sqlite3* db, std::string& cause) {
    SqliteStatement info(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid;");
    std::vector<std::string> columns;
    int rc;
    while ((rc = info.Step()) == SQLITE_ROW) {
        columns.push_back(info.Text(0));
    }
    if (rc != SQLITE_DONE) {
        cause = SqliteCause(db);
        columns.clear();
    }
    return columns;
}

bool WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    int fd = OpenOwnFile(file, O_CREAT | O_TRUNC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // The close stands first so the descriptor is released even after a short write; either
    // failure gives false.
    return ::close(fd) == 0 && ok;
}

// The page size the header gives, when the header is still a store's; else SQLite's default,
// which every store of ours has.
size_t PageSizeOf(const std::string& bytes) {
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    if (bytes.size() >= 100 && std::string_view(bytes).substr(0, 16) == kMagic) {
        // Two bytes, high byte first: 0x10 0x00 gives 4096. 65536 does not fit, so the format
        // stores it as 1. Anything but a power of two in range falls through to the default.
        size_t size =
            (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
        size = size == 1 ? 65536 : size;
        if (size >= 512 && size <= 65536 && (size & (size - 1)) == 0) {
            return size;
        }
    }
    return 4096;
}

void PutBigEndian32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    }
}

// The first page of a new store of ours with pages of `pageSize` bytes; empty if it cannot be
// made.
std::string NewFirstPage(const std::filesystem::path& scratch, size_t pageSize) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    sqlite3* db = nullptr;
    std::string pragma = "PRAGMA page_size=" + std::to_string(pageSize) + ";";
    bool made =
        sqlite3_open_v2(scratch.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(db, (pragma + kPrefsTableSql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    std::string page;
    if (made && ReadTextFile(scratch, page)) {
        page.resize(std::min(page.size(), pageSize));
    }
    return page.size() == pageSize ? page : "";
}

// Rowids in the order a statement yields them, up to the first failure.
void CollectRowids(sqlite3* db, const char* sql, std::set<sqlite3_int64>& rowids,
                   std::map<sqlite3_int64, std::string>* keys) {
    SqliteStatement st(db, sql);
    // An error ends the loop just as the last row does, and the rowids gathered until then stay in
    // the set.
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
    // An aggregate without grouping gives one row even over nothing, so no row means failure. With
    // no tables the sum is NULL, which reads as 0.
    if (tables.Step() != SQLITE_ROW) {
        result.verdict = VerdictOfCode(sqlite3_extended_errcode(db));
        result.cause = SqliteCause(db);
        return result;
    }
    bool empty = tables.Int(0) == 0;
    bool hasPrefs = tables.Int(1) > 0;
    if (empty) {
        return result;
    }
    std::string shapeCause;
    std::vector<std::string> columns;
    if (hasPrefs) {
        columns = PrefsColumns(db, shapeCause);
    }
    bool keysAndValues = std::find(columns.begin(), columns.end(), "key") != columns.end() &&
                         std::find(columns.begin(), columns.end(), "value") != columns.end();
    // Faults from the integrity check outrank the table's shape, so their cause is the one
    // reported.
    if (result.verdict != StoreVerdict::Sound) {
        return result;
    }
    if (!keysAndValues) {
        result.verdict = StoreVerdict::Foreign;
        result.cause = shapeCause.empty() ? "it holds no preference table of ours" : shapeCause;
    } else if (columns.size() != 2) {
        // Someone changed our table; its keys and values still read, into a table of our shape.
        result.verdict = StoreVerdict::Damaged;
        result.cause = "its table has " + std::to_string(columns.size()) + " columns, not 2";
    }
    return result;
}

StoreSalvage SalvageStore(sqlite3* db) {
    // Lets a file cut short be read up to its end instead of refused whole; nothing is ever
    // written to the damaged file.
    sqlite3_exec(db, "PRAGMA writable_schema=ON;", nullptr, nullptr, nullptr);
    std::set<sqlite3_int64> rowids;
    std::map<sqlite3_int64, std::string> indexKeys;
    // A walk stops at the first page it cannot read, so both directions are needed: with rows 40
    // to 50 of 100 unreadable, this one gives 1 to 39 and the next 100 down to 51. NOT INDEXED
    // keeps SQLite on the table itself; the walks by key can still name rows the table no longer
    // yields.
    CollectRowids(db, "SELECT rowid FROM prefs NOT INDEXED ORDER BY rowid;", rowids, nullptr);
    CollectRowids(db, "SELECT rowid FROM prefs NOT INDEXED ORDER BY rowid DESC;", rowids, nullptr);
    CollectRowids(db, "SELECT rowid, key FROM prefs ORDER BY key;", rowids, &indexKeys);
    CollectRowids(db, "SELECT rowid, key FROM prefs ORDER BY key DESC;", rowids, &indexKeys);

    StoreSalvage salvage;
    std::set<std::string> saved;
    // Rowids come in ascending order: if rows 3 and 9 both hold the key `a`, row 3 is kept and row
    // 9 is dropped without counting as lost.
    for (sqlite3_int64 rowid : rowids) {
        SqliteStatement row(db, "SELECT key, value FROM prefs NOT INDEXED WHERE rowid = ?1;");
        row.Bind(1, rowid);
        if (row.Step() == SQLITE_ROW && sqlite3_column_type(row.get(), 0) != SQLITE_NULL &&
            sqlite3_column_type(row.get(), 1) != SQLITE_NULL) {
            std::string key = row.Text(0);
            // A damaged key index may point twice at one key; the table row decides.
            if (saved.insert(key).second) {
                salvage.records.emplace_back(std::move(key), row.Text(1));
            }
            continue;
        }
        // Reached when the row cannot be read, is gone, or has a NULL key or value. Without a key
        // from the index it can only be counted.
        if (auto named = indexKeys.find(rowid); named != indexKeys.end()) {
            salvage.lostKeys.push_back(named->second);
        } else {
            ++salvage.lostUnnamed;
        }
    }
    // A key is lost only if no other row supplied it. The sort must precede unique, which drops
    // only neighbouring equals.
    std::erase_if(salvage.lostKeys, [&saved](const std::string& k) { return saved.count(k) > 0; });
    std::sort(salvage.lostKeys.begin(), salvage.lostKeys.end());
    salvage.lostKeys.erase(std::unique(salvage.lostKeys.begin(), salvage.lostKeys.end()),
                           salvage.lostKeys.end());
    return salvage;
}

StoreSalvage SalvageWithNewFirstPage(const std::filesystem::path& damaged,
                                     const std::filesystem::path& scratch) {
    StoreSalvage salvage;
    std::string bytes;
    ReadTextFile(damaged, bytes);
    size_t pageSize = PageSizeOf(bytes);
    // The first page gets replaced, so a second whole page is the least that can still hold old
    // rows.
    if (bytes.size() < 2 * pageSize) {
        return salvage;
    }
    std::string first = NewFirstPage(scratch, pageSize);
    if (first.empty()) {
        return salvage;
    }
    // The header counts the pages the file still has, so SQLite reads them all.
    PutBigEndian32(first, 28, static_cast<uint32_t>(bytes.size() / pageSize));
    // The new page's schema points at a fresh store's root pages, so old rows are found only if
    // the damaged file has its table at the same page numbers. The page count rounds down: 20000
    // bytes at 4096 give 4.
    bytes.replace(0, pageSize, first);
    sqlite3* db = nullptr;
    if (WriteBytes(scratch, bytes) &&
        sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK) {
        salvage = SalvageStore(db);
    }
    sqlite3_close(db);
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    std::filesystem::remove(scratch.string() + "-journal", ec);
    return salvage;
}

}  // namespace engine
