// The game's key-value store: one SQLite database file in the data directory. Every write is
// one transaction, and several keys may be written in one, so a crash leaves either all the
// old values or all the new ones, never a mix.
//
// Opening never trusts the file. It is checked (integrity and our table's shape); a damaged,
// foreign or overwritten file, or a folder in its place, is healed: every record that can
// still be read goes into a new, sound store, and the damaged file is moved aside under a
// dated name, never deleted. The rebuild is crash-safe: it is written beside the store and
// only renamed into place once complete, and an interrupted heal is finished or redone at the
// next opening.
//
// A store that cannot be written (an unwritable folder, another program holding it, a read
// that failed) refuses every write for the session, so a session that could not read the
// player's progress never overwrites it. Every failure is logged with its cause and kept as a
// trouble, published as it happens, for the game to tell the player.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/rx/Subject.hpp"
#include "engine/storage/StoreTrouble.hpp"

struct sqlite3;

namespace engine {

struct StoreInspection;

class PreferenceStore {
  public:
    // One key's new value; no value deletes the key.
    struct Change {
        std::string key;
        std::optional<std::string> value;
    };

    // Opens (creating, checking, healing) the store; whatever fails is logged and kept in
    // troubles(), and the store answers as well as it still can.
    explicit PreferenceStore(const std::filesystem::path& file);
    // Opens the store only to look at it: nothing is made, healed or written, and every write
    // is refused. A damaged store reads as empty, with the damage as its one trouble.
    struct ReadOnly {};
    PreferenceStore(const std::filesystem::path& file, ReadOnly);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    bool IsWritable() const { return db_ != nullptr && writable_; }
    const std::filesystem::path& file() const { return file_; }

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    // Keys that start with `prefix`, in byte order.
    std::vector<std::string> Keys(const std::string& prefix) const;

    bool SetString(const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& key);
    // All the changes in one transaction: every one of them is stored, or none.
    bool Write(const std::vector<Change>& changes);

    // Everything that went wrong since the store was opened, oldest first.
    const std::vector<StoreTrouble>& troubles() const { return troubles_; }
    Subject<StoreTrouble>& troubleReported() { return troubleReported_; }
    // For the store's users: a value they read could not be used (kept aside, logged by them).
    void ReportTrouble(StoreTroubleKind kind, std::string detail) const;

    // Damaged files moved aside get this infix and a date: prefs.sqlite3.corrupt-20261225-040501.
    static constexpr const char* kDamagedFileInfix = ".corrupt-";

  private:
    void Open();
    bool OpenReadWrite();
    void OpenReadOnly(const std::string& cause);
    bool OpenToRead(std::string& cause);
    void Heal(const StoreInspection& inspection);
    bool Prepare();
    void FinishInterruptedHeal();
    void MoveStrangeCompanionsAside();
    bool SetForeignLogAside();
    void StopWriting(StoreTroubleKind kind, std::string cause) const;
    std::optional<std::string> Read(const std::string& key) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    // A failed read stops writing, so these change behind const reads too.
    mutable bool writable_ = false;
    mutable std::string unwritableCause_;
    mutable std::vector<StoreTrouble> troubles_;
    mutable Subject<StoreTrouble> troubleReported_;
};

}  // namespace engine
