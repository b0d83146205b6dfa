#include "engine/storage/PreferenceStore.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "engine/core/Log.hpp"
#include "engine/core/OwnFiles.hpp"
#include "engine/storage/SqliteStatement.hpp"
#include "engine/storage/StoreSalvage.hpp"
#include "engine/storage/UtcStamp.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// In the browser the data folder lives in memory, mirrored to IndexedDB by the page; each
// committed write is mirrored at once, so what a desktop run would have on disk survives a reload.
void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
    EM_ASM({ blockfieldPersistDataFolder(); });
#endif
}

#ifdef __EMSCRIPTEN__
// A write-ahead log needs memory shared through its -shm file, which the browser's in-memory
// folder only imitates: a reload could read a stale index and miss the last saves. The
// rollback journal keeps each write whole without it.
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE;";
#else
// In this mode commits go to the -wal file first and are folded into the main file later, so that
// log is part of the data and has to travel with it.
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL;";
#endif

// Opening waits this long for another program; play never does (kFrameBusyTimeoutMs).
constexpr int kBusyTimeoutMs = 2000;
// The store is never opened through a symbolic link; SQLite checks that itself.
constexpr int kOpenFlags = SQLITE_OPEN_NOFOLLOW;
// Inserts or overwrites in one statement; `excluded` is the row that could not be inserted because
// its key exists.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value;";
// SQLite keeps a database's recent commits in these companions of the file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Appends to the full name, as SQLite does: "prefs.db" becomes "prefs.db-wal". Replacing the
// extension would point at a different file.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    return fs::path(file.string() + suffix);
}

std::string ErrnoCause(int err) {
    return std::string(std::strerror(err)) + " (errno " + std::to_string(err) + ")";
}

// Renames only reach the disk with their folder.
void SyncFolder(const fs::path& folder) {
    // An empty path is the parent of a bare file name and means the current folder. This is best
    // effort: a folder that cannot be opened is passed over.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A folder accepts files only if a real write, synced, succeeds: permissions, a read-only
// mount and a full disk all show here.
bool ProbeWritable(const fs::path& folder, std::string& cause) {
    fs::path probe = folder / ".blockfield-write-probe";
    // Made new, never through a link: what stands under its name is removed (a link itself,
    // not what it points to).
    ::unlink(probe.c_str());
    int fd = OpenOwnFile(probe, O_CREAT | O_EXCL);
    if (fd < 0) {
        cause = "cannot create a file in " + folder.string() + ": " + ErrnoCause(errno);
        return false;
    }
    char block[4096] = {};
    bool ok =
        ::write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block) && ::fsync(fd) == 0;
    if (!ok) {
        cause = "cannot write in " + folder.string() + ": " + ErrnoCause(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

// Moves the file (or whatever stands in its place) and its companions aside under a dated
// name. The companions go first: a stray write-ahead log beside a new store would be read
// into it.
bool MoveAside(const fs::path& file, fs::path& moved, std::string& cause) {
    std::string base = file.string() + PreferenceStore::kDamagedFileInfix + UtcStamp();
    std::error_code ec;
    moved = base;
    // A taken name is followed by "-2", then "-3", and so on, so an earlier saved file is not
    // overwritten. symlink_status also sees a link whose target is gone, which a plain exists
    // would call free.
    for (int n = 2; fs::exists(fs::symlink_status(moved, ec)); ++n) {
        moved = base + "-" + std::to_string(n);
    }
    for (const char* suffix : kCompanions) {
        // Each companion gets the moved file's name plus its own suffix, so SQLite still finds the
        // log when the saved file is opened later.
        fs::path companion = WithSuffix(file, suffix);
        if (fs::exists(fs::symlink_status(companion, ec))) {
            fs::rename(companion, WithSuffix(moved, suffix), ec);
        }
    }
    fs::rename(file, moved, ec);
    if (ec) {
        cause = "cannot move " + file.string() + " aside: " + ec.message();
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

// Removing a file that is not there is no error, so this can be called without checking first.
void RemoveWithCompanions(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* suffix : kCompanions) {
        fs::remove(WithSuffix(file, suffix), ec);
    }
}

// Runs one or more statements that return no rows of interest. The message SQLite allocates must
// be freed by the caller; the text reported comes from the connection instead. `cause` is left
// alone on success.
bool Exec(sqlite3* db, const char* sql, std::string& cause) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) {
        return true;
    }
    sqlite3_free(err);
    cause = SqliteCause(db);
    return false;
}

// A new store file holding `records`, written whole and closed before anyone renames it.
bool BuildStore(const fs::path& file, const StoreSalvage& salvage, std::string& cause) {
    RemoveWithCompanions(file);
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags,
                        nullptr) == SQLITE_OK &&
        Exec(db, (std::string("PRAGMA journal_mode=DELETE;") + kPrefsTableSql + "BEGIN;").c_str(),
             cause);
    for (size_t i = 0; ok && i < salvage.records.size(); ++i) {
        SqliteStatement st(db, kUpsert);
        st.Bind(1, salvage.records[i].first);
        st.Bind(2, salvage.records[i].second);
        if (st.Step() != SQLITE_DONE) {
            cause = SqliteCause(db);
            ok = false;
        }
    }
    ok = ok && Exec(db, "COMMIT;", cause);
    if (!ok && cause.empty()) {
        cause = SqliteCause(db);
    }
    if (sqlite3_close(db) != SQLITE_OK) {
        ok = false;
    }
    return ok;
}

// file:...?immutable=1 reads a store in a folder where its lock files cannot be made.
std::string ImmutableUri(const fs::path& file) {
    // Bytes with a meaning in a URI, such as '?', '#' and '%', must be escaped or the path would
    // be cut or misread: "my prefs.db" becomes "file:my%20prefs.db?immutable=1".
    std::string uri = "file:";
    // Unsigned, because isalnum is undefined for negative values and %02X would print a negative
    // char with more than two digits.
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || std::strchr("/._-~", c)) {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?immutable=1";
}

// What the file itself says, before SQLite reads any log into it. SQLite takes any
// write-ahead log beside a file as the file's newest pages, so a log left by another database
// would replace the store. Two things tell such a log apart: each store marks its header with a
// number of its own (SQLite's user version; 0 in stores from before the mark), and a store of
// ours never shrinks (no vacuum), so a log that leaves fewer pages than the file has is not its
// own.
struct FileShape {
    uint32_t mark = 0;
    long long pages = 0;
};

uint32_t BigEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

FileShape ShapeOf(const fs::path& file) {
    unsigned char header[64] = {};
    struct stat st {};
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool read =
        fd >= 0 && ::pread(fd, header, sizeof header, 0) == sizeof header && ::fstat(fd, &st) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!read || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return {};
    }
    uint32_t pageSize = BigEndian(header + 16, 2);
    pageSize = pageSize == 1 ? 65536 : pageSize;
    return {BigEndian(header + 60, 4), pageSize >= 512 ? st.st_size / pageSize : 0};
}

long long Pragma(sqlite3* db, const char* sql) {
    SqliteStatement st(db, sql);
    return st.Step() == SQLITE_ROW ? st.Int(0) : 0;
}

uint32_t OpenMark(sqlite3* db) {
    return static_cast<uint32_t>(Pragma(db, "PRAGMA user_version;"));
}

// Whether the log SQLite read in with the file belongs to another database.
bool LogIsForeign(sqlite3* db, const FileShape& file) {
    return (file.mark != 0 && OpenMark(db) != file.mark) ||
           Pragma(db, "PRAGMA page_count;") < file.pages;
}

std::string NewMarkSql() {
    std::random_device random;
    std::uniform_int_distribution<int32_t> pick(1, INT32_MAX);
    return "PRAGMA user_version=" + std::to_string(pick(random)) + ";";
}

bool HasLog(const fs::path& file) {
    std::error_code ec;
    fs::path log = WithSuffix(file, "-wal");
    return fs::is_regular_file(fs::symlink_status(log, ec)) && fs::file_size(log, ec) > 0;
}

// Two named keys and three without a name read as "a, b, 3 unnamed".
std::string JoinKeys(const StoreSalvage& salvage) {
    std::string text;
    for (const std::string& key : salvage.lostKeys) {
        text += (text.empty() ? "" : ", ") + key;
    }
    if (salvage.lostUnnamed > 0) {
        text += (text.empty() ? "" : ", ") + std::to_string(salvage.lostUnnamed) + " unnamed";
    }
    return text;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& file) : file_(file) {
    Open();
    if (db_) {
        sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);
    }
    StartWorker();
}

PreferenceStore::PreferenceStore(const std::filesystem::path& file, ReadOnly) : file_(file) {
    std::string cause;
    if (!OpenToRead(cause)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    unwritableCause_ = "opened only to be read";
    if (!cause.empty()) {
        ReportTrouble(StoreTroubleKind::ReadFailed, cause);
    }
}

PreferenceStore::~PreferenceStore() {
    Flush();
#ifndef __EMSCRIPTEN__
    worker_.reset();
#endif
    sqlite3_close(db_);
}

void PreferenceStore::StartWorker() {
#ifndef __EMSCRIPTEN__
    if (!IsWritable()) {
        return;
    }
    std::string cause;
    worker_ = StoreWorker::Start(file_, cause);
    if (!worker_) {
        // Writes still work, only in the frame.
        Log::Error("Preference store writer thread could not start: " + file_.string() + ": " +
                   cause);
    }
#endif
}

// Kept in the list as well as sent out, because trouble found inside the constructor comes before
// a caller can subscribe.
void PreferenceStore::ReportTrouble(StoreTroubleKind kind, std::string detail) const {
    troubles_.push_back({kind, detail});
    troubleReported_.OnNext(troubles_.back());
}

void PreferenceStore::StopWriting(StoreTroubleKind kind, std::string cause) const {
    if (!writable_ && !unwritableCause_.empty()) {
        return;
    }
    writable_ = false;
    unwritableCause_ = cause;
    Log::Error("Preference store will not be written this session: " + file_.string() + ": " +
               cause);
    ReportTrouble(kind, std::move(cause));
}

void PreferenceStore::Open() {
    fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string cause;
    if (ec) {
        cause = "cannot make the folder " + folder.string() + ": " + ec.message();
    } else if (ProbeWritable(folder, cause)) {
        FinishInterruptedHeal();
        MoveStrangeCompanionsAside();
        if (OpenReadWrite()) {
            return;
        }
        cause = unwritableCause_;
    }
    OpenReadOnly(cause);
}

// SQLite opens the store's companions itself and follows links: one planted as the -wal
// would have SQLite write into whatever it points to. Anything but a plain file under such a
// name is not SQLite's, so it goes aside before SQLite looks.
void PreferenceStore::MoveStrangeCompanionsAside() {
    for (const char* suffix : kCompanions) {
        fs::path companion = WithSuffix(file_, suffix);
        std::error_code ec;
        fs::file_status status = fs::symlink_status(companion, ec);
        if (!fs::exists(status) || fs::is_regular_file(status)) {
            continue;
        }
        fs::path moved = WithSuffix(companion, kDamagedFileInfix + UtcStamp());
        fs::rename(companion, moved, ec);
        Log::Error("A file beside the preference store is not a regular file, moved aside: " +
                   companion.string() + " -> " + moved.string() + (ec ? ": " + ec.message() : ""));
    }
}

void PreferenceStore::FinishInterruptedHeal() {
    std::error_code ec;
    fs::path healing = WithSuffix(file_, ".healing");
    fs::path healed = WithSuffix(file_, ".healed");
    if (fs::exists(healing, ec)) {
        RemoveWithCompanions(healing);
    }
    if (!fs::exists(healed, ec)) {
        return;
    }
    if (fs::exists(fs::symlink_status(file_, ec))) {
        // The damaged file was not moved aside yet: heal again from it.
        RemoveWithCompanions(healed);
        return;
    }
    fs::rename(healed, file_, ec);
    SyncFolder(file_.parent_path());
    Log::Info("Preference store repaired: " + file_.string());
}

// False when the store cannot be used for writing; the cause is in unwritableCause_.
bool PreferenceStore::OpenReadWrite() {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(file_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        Heal({StoreVerdict::NotADatabase, "something other than a file stands in its place"});
        return db_ != nullptr;
    }
    const FileShape shape = ShapeOf(file_);
    const bool hasLog = HasLog(file_);
    if (sqlite3_open_v2(file_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags,
                        nullptr) != SQLITE_OK) {
        unwritableCause_ = "cannot open: " + SqliteCause(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file is known to be sound, closing must not fold its log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    StoreInspection inspection = InspectStore(db_);
    switch (inspection.verdict) {
        case StoreVerdict::Sound:
            if (hasLog && LogIsForeign(db_, shape)) {
                return SetForeignLogAside();
            }
            return Prepare();
        case StoreVerdict::Busy:
            Log::Error("Preference store busy with another program: " + file_.string() + ": " +
                       inspection.cause);
            StopWriting(StoreTroubleKind::Busy, inspection.cause);
            return true;
        default:
            Heal(inspection);
            return db_ != nullptr;
    }
}

// A log another database left under our log's name: the store itself is whole without it.
// It is moved aside, never read in, and the store opened again on its own.
bool PreferenceStore::SetForeignLogAside() {
    sqlite3_close(db_);
    db_ = nullptr;
    fs::path moved = WithSuffix(file_, kDamagedFileInfix + UtcStamp());
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::rename(WithSuffix(file_, suffix), WithSuffix(moved, suffix), ec);
        if (ec && std::string(suffix) == "-wal") {
            unwritableCause_ = "cannot move a foreign log aside: " + ec.message();
            return false;
        }
    }
    SyncFolder(file_.parent_path());
    Log::Error(
        "The write-ahead log beside the preference store belongs to another database, not read, "
        "kept as " +
        WithSuffix(moved, "-wal").string());
    ReportTrouble(StoreTroubleKind::Healed, WithSuffix(moved, "-wal").string());
    return OpenReadWrite();
}

bool PreferenceStore::Prepare() {
    std::string cause;
    // A new store is marked before its log begins, so the mark is in the file itself.
    std::string mark = OpenMark(db_) == 0 ? NewMarkSql() : "";
    if (!Exec(db_,
              (mark + kJournalMode +
               "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL);")
                  .c_str(),
              cause)) {
        if ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_BUSY) {
            StopWriting(StoreTroubleKind::Busy, cause);
            return true;
        }
        unwritableCause_ = "cannot prepare: " + cause;
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        StopWriting(StoreTroubleKind::Unwritable, "the file is read-only");
        return true;
    }
    writable_ = true;
    return true;
}

void PreferenceStore::Heal(const StoreInspection& inspection) {
    Log::Error("Preference store damaged: " + file_.string() + ": " + inspection.cause);
    StoreSalvage salvage;
    if (inspection.verdict == StoreVerdict::Damaged && db_) {
        salvage = SalvageStore(db_);
    }
    sqlite3_close(db_);
    db_ = nullptr;
    std::error_code ec;
    if (salvage.records.empty() && inspection.verdict != StoreVerdict::Foreign &&
        fs::is_regular_file(fs::symlink_status(file_, ec))) {
        salvage = SalvageWithNewFirstPage(file_, WithSuffix(file_, ".salvage"));
    }

    fs::path healing = WithSuffix(file_, ".healing");
    fs::path healed = WithSuffix(file_, ".healed");
    fs::path moved;
    std::string cause;
    if (!BuildStore(healing, salvage, cause)) {
        RemoveWithCompanions(healing);
        unwritableCause_ = "cannot build a new store: " + cause;
        return;
    }
    fs::rename(healing, healed, ec);
    SyncFolder(file_.parent_path());
    if (ec || !MoveAside(file_, moved, cause)) {
        RemoveWithCompanions(healed);
        unwritableCause_ = ec ? "cannot place the new store: " + ec.message() : cause;
        return;
    }
    fs::rename(healed, file_, ec);
    SyncFolder(file_.parent_path());
    if (ec) {
        unwritableCause_ = "cannot place the new store: " + ec.message();
        return;
    }
    Log::Error("Preference store repaired, read " + std::to_string(salvage.records.size()) +
               " records, the original file kept as " + moved.string());
    // Nothing read back is a new start, however the file was damaged.
    if (salvage.records.empty()) {
        ReportTrouble(StoreTroubleKind::Replaced, moved.string());
    } else if (!salvage.lostKeys.empty() || salvage.lostUnnamed > 0) {
        Log::Error("Unreadable records in the preference store: " + JoinKeys(salvage));
        ReportTrouble(StoreTroubleKind::RecordsLost, JoinKeys(salvage));
    } else {
        ReportTrouble(StoreTroubleKind::Healed, moved.string());
    }
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | kOpenFlags, nullptr) !=
        SQLITE_OK) {
        unwritableCause_ = "cannot open the new store: " + SqliteCause(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (!Prepare()) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// A store with a log is read with it, so the latest commits show; one without is read as a
// file that cannot change, which needs no lock files beside it.
bool PreferenceStore::OpenToRead(std::string& cause) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file_, ec))) {
        cause = fs::exists(fs::symlink_status(file_, ec)) ? "it is not a plain file" : "";
        return false;
    }
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | kOpenFlags;
    if (!HasLog(file_) || sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        if (sqlite3_open_v2(ImmutableUri(file_).c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            cause = SqliteCause(db_);
            return false;
        }
    }
    StoreInspection inspection = InspectStore(db_);
    if (inspection.verdict != StoreVerdict::Sound) {
        cause = "the store is damaged (" + inspection.cause + ")";
        return false;
    }
    return true;
}

void PreferenceStore::OpenReadOnly(const std::string& cause) {
    sqlite3_close(db_);
    db_ = nullptr;
    std::string ignored;
    if (OpenToRead(ignored)) {
        Log::Error("Preference store is read-only: " + file_.string());
    } else {
        sqlite3_close(db_);
        db_ = nullptr;
        Log::Error("Preference store cannot be opened: " + file_.string() + ": " + cause);
    }
    StopWriting(StoreTroubleKind::Unwritable, cause);
}

std::optional<std::string> PreferenceStore::Read(const std::string& key) const {
    if (auto p = pending_.find(key); p != pending_.end()) {
        if (p->second.known) {
            return p->second.value;
        }
        // Made by the worker: wait for it, once.
        const_cast<PreferenceStore*>(this)->Flush();
    }
    if (!db_) {
        return std::nullopt;
    }
    SqliteStatement st(db_, "SELECT value FROM prefs WHERE key = ?1;");
    st.Bind(1, key);
    int rc = st.Step();
    if (rc == SQLITE_ROW) {
        return st.Text(0);
    }
    if (rc != SQLITE_DONE) {
        std::string cause = SqliteCause(db_);
        Log::Error("Preference store read failed: " + key + ": " + cause);
        // What is stored is unknown now; writing over it could destroy the player's progress.
        // A store that another program holds for a moment is no such doubt: our own writes
        // wait for it.
        if (writable_ && (sqlite3_extended_errcode(db_) & 0xff) != SQLITE_BUSY) {
            StopWriting(StoreTroubleKind::ReadFailed, key + ": " + cause);
        }
    }
    return std::nullopt;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    if (auto p = pending_.find(key); p != pending_.end()) {
        return !p->second.known || p->second.value.has_value();
    }
    if (!db_) {
        return false;
    }
    // Without reading the value, which may be a whole world.
    SqliteStatement st(db_, "SELECT 1 FROM prefs WHERE key = ?1;");
    st.Bind(1, key);
    int rc = st.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        return Read(key).has_value();
    }
    return rc == SQLITE_ROW;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    // The default stands in only when nothing was read; a stored empty string is returned as it
    // is.
    return Read(key).value_or(defaultValue);
}

std::vector<std::string> PreferenceStore::Keys(const std::string& prefix) const {
    std::set<std::string> keys;
    if (db_) {
        SqliteStatement st(db_,
                           "SELECT key FROM prefs WHERE substr(key, 1, length(?1)) = ?1 "
                           "ORDER BY key;");
        st.Bind(1, prefix);
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            keys.insert(st.Text(0));
        }
        if (rc != SQLITE_DONE) {
            Log::Error("Preference store read failed: " + prefix + "*: " + SqliteCause(db_));
        }
    }
    // The writes handed over and not yet in, without waiting for them: a worker's write always
    // gives its keys a value.
    for (const auto& [key, p] : pending_) {
        if (key.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        if (!p.known || p.value) {
            keys.insert(key);
        } else {
            keys.erase(key);
        }
    }
    return {keys.begin(), keys.end()};
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    return Write({{key, value}});
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    return Write({{key, std::nullopt}});
}

namespace {

std::string KeysOf(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& k : keys) {
        text += (text.empty() ? "" : ", ") + k;
    }
    return text;
}

std::vector<std::string> KeysOf(const std::vector<PreferenceStore::Change>& changes) {
    std::vector<std::string> keys;
    for (const PreferenceStore::Change& c : changes) {
        keys.push_back(c.key);
    }
    return keys;
}

}  // namespace

bool PreferenceStore::Write(const std::vector<Change>& changes, Done done) {
#ifndef __EMSCRIPTEN__
    if (worker_ && IsWritable()) {
        uint64_t job = worker_->QueueWrite([changes] { return changes; });
        Handed(job, KeysOf(changes), changes.data(), std::move(done));
        return true;
    }
#endif
    bool ok = WriteNow(changes);
    if (done) {
        done(ok);
    }
    return ok;
}

bool PreferenceStore::WriteBuilt(const std::vector<std::string>& keys,
                                 std::function<std::vector<Change>()> build, Done done) {
#ifndef __EMSCRIPTEN__
    if (worker_ && IsWritable()) {
        uint64_t job = worker_->QueueWrite(std::move(build));
        Handed(job, keys, nullptr, std::move(done));
        return true;
    }
#else
    (void)keys;  // the page writes at once: nothing is pending under a key
#endif
    return Write(build(), std::move(done));
}

void PreferenceStore::Handed(uint64_t job, const std::vector<std::string>& keys,
                             const Change* values, Done done) {
    for (size_t i = 0; i < keys.size(); ++i) {
        Pending& p = pending_[keys[i]];
        p.job = job;
        p.known = values != nullptr;
        p.value = values ? values[i].value : std::nullopt;
    }
    waiting_[job] = {KeysOf(keys), std::move(done)};
}

void PreferenceStore::QueueRead(const std::string& key,
                                std::function<void(std::optional<std::string>)> use,
                                std::function<void()> done) {
#ifndef __EMSCRIPTEN__
    if (worker_ && !pending_.count(key)) {
        worker_->QueueRead(key, std::move(use), std::move(done));
        return;
    }
#endif
    use(Read(key));
    done();
}

void PreferenceStore::Poll() {
#ifndef __EMSCRIPTEN__
    if (!worker_) {
        return;
    }
    for (StoreWorker::Outcome& outcome : worker_->TakeOutcomes()) {
        LogHold::Replay(outcome.log);
        if (outcome.job == 0) {
            Log::Error("Preference store busy with another program, saving retries later: " +
                       file_.string() + ": " + outcome.cause);
            ReportTrouble(StoreTroubleKind::Delayed, outcome.cause);
            continue;
        }
        auto w = waiting_.find(outcome.job);
        if (w == waiting_.end()) {
            if (!outcome.ok) {
                Log::Error("Preference store read failed: " + outcome.cause);
            }
            continue;
        }
        Waiting waiting = std::move(w->second);
        waiting_.erase(w);
        for (auto p = pending_.begin(); p != pending_.end();) {
            p = p->second.job == outcome.job ? pending_.erase(p) : std::next(p);
        }
        if (!outcome.ok) {
            Log::Error("Preference store write failed: " + waiting.keys + ": " + outcome.cause);
            ReportTrouble(StoreTroubleKind::WriteFailed, waiting.keys + ": " + outcome.cause);
        } else {
            PersistDataFolder();
        }
        if (waiting.done) {
            waiting.done(outcome.ok);
        }
    }
#endif
}

void PreferenceStore::Flush() {
#ifndef __EMSCRIPTEN__
    if (worker_) {
        worker_->Flush();
        Poll();
    }
#endif
}

bool PreferenceStore::WriteNow(const std::vector<Change>& changes) {
    std::string keys = KeysOf(KeysOf(changes));
    if (!IsWritable()) {
        Log::Error("Preference store write failed: " + keys + ": " +
                   (unwritableCause_.empty() ? "the store is not open" : unwritableCause_));
        return false;
    }
    std::string cause;
    if (CommitChanges(db_, changes, cause) != SQLITE_OK) {
        Log::Error("Preference store write failed: " + keys + ": " + cause);
        ReportTrouble(StoreTroubleKind::WriteFailed, keys + ": " + cause);
        return false;
    }
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    PersistDataFolder();
    return true;
}

}  // namespace engine
