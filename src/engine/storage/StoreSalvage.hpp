// Looking at a store file before trusting it, and reading what can still be read out of a
// damaged one. A damaged page loses only the records stored on it: the rows are found through
// the table and its key index, each walked from both ends, and then read one by one.
//
// SQLite's own recovery stops at a ruined first page: it refuses the file whole, and the
// library as the system ships it has neither its recovery API nor the page table that the
// shell's .recover reads through. That page holds only the file's header and the list of its
// tables, the same in every store of ours (our table made first, at page 2, its key index at
// page 3), so a copy of the file gets the first page of a new, empty store and SQLite reads
// the records from the pages that are left.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace engine {

enum class StoreVerdict {
    Sound,         // passes the integrity check and holds our table (or nothing yet)
    Busy,          // another program holds a lock on it
    Damaged,       // our table, but the check found faults or reading failed
    Foreign,       // a sound database of someone else's making
    NotADatabase,  // not a database at all (overwritten, or another kind of file)
};

struct StoreInspection {
    StoreVerdict verdict = StoreVerdict::Sound;
    std::string cause;
};

struct StoreSalvage {
    std::vector<std::pair<std::string, std::string>> records;
    // Keys whose values could not be read; rows whose key is unreadable too are only counted.
    std::vector<std::string> lostKeys;
    int lostUnnamed = 0;
};

StoreInspection InspectStore(sqlite3* db);
StoreSalvage SalvageStore(sqlite3* db);
// The records of `damaged` read through a new first page, in a copy made at `scratch` and
// removed again; nothing when the file holds no page beyond its first.
StoreSalvage SalvageWithNewFirstPage(const std::filesystem::path& damaged,
                                     const std::filesystem::path& scratch);

// The SQL that makes our table in a new store.
inline constexpr const char* kPrefsTableSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL);";

}  // namespace engine
