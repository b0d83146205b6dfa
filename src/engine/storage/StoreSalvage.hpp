// Looking at a store file before trusting it, and reading what can still be read out of a
// damaged one. A damaged page loses only the records stored on it: the rows are found through
// the table and its key index, each walked from both ends, and then read one by one.
#pragma once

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

}  // namespace engine
