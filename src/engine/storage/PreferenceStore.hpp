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
// Writes are handed to a worker thread (StoreWorker) and return at once; until they are in,
// reads answer with what was handed over, so the game sees its own writes at once. What a
// write did comes back with Poll(), once a frame; Flush() waits for everything handed over,
// as a quit must. A store that another program holds makes writes wait and be tried again,
// told once (Delayed), and reads on the main thread give up after a few milliseconds.
//
// A store that cannot be written (an unwritable folder, another program holding it, a read
// that failed) refuses every write for the session, so a session that could not read the
// player's progress never overwrites it. Every failure is logged with its cause and kept as a
// trouble, published as it happens, for the game to tell the player.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/rx/Subject.hpp"
#include "engine/storage/StoreTrouble.hpp"
#include "engine/storage/StoreWorker.hpp"

struct sqlite3;

namespace engine {

struct StoreInspection;

class PreferenceStore {
  public:
    using Change = StoreChange;
    // Told on the main thread whether a write reached the disk.
    using Done = std::function<void(bool stored)>;
    // A value read on the worker thread, for work done there too; `ready` is set once it is in.
    template <class T>
    struct Later {
        std::atomic<bool> ready{false};
        T value{};
    };

    // Main-thread reads give up on a store another program holds after this long.
    static constexpr int kFrameBusyTimeoutMs = 10;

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
    // All the changes in one transaction: every one of them is stored, or none. False when the
    // store takes no writes; whether the write then reached the disk goes to `done`.
    bool Write(const std::vector<Change>& changes, Done done = {});
    // Like Write, but the changes (to `keys`, each given a value) are made by `build` on the
    // worker thread, so a large text costs the frame nothing. `build` must own what it reads.
    bool WriteBuilt(const std::vector<std::string>& keys,
                    std::function<std::vector<Change>()> build, Done done = {});
    // Reads `key` as the writes handed over before leave it (never waiting for writes that a
    // store held by another program keeps back) and runs `use` on it, on the worker thread
    // when there is one; the
    // result is ready when `Later::ready` is set, at the latest after Flush(), and what `use`
    // logged is written on the main thread by the next Poll() after that.
    template <class T>
    std::shared_ptr<Later<T>> ReadLater(const std::string& key,
                                        std::function<T(std::optional<std::string>)> use) {
        auto later = std::make_shared<Later<T>>();
        QueueRead(
            key,
            [later, use = std::move(use)](std::optional<std::string> text) {
                later->value = use(std::move(text));
            },
            [later] { later->ready = true; });
        return later;
    }
    // What the worker finished since the last call: callbacks, troubles, its log lines.
    void Poll();
    // Returns once everything handed over is written (or has failed), callbacks run.
    void Flush();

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
    bool WriteNow(const std::vector<Change>& changes);
    void QueueRead(const std::string& key, std::function<void(std::optional<std::string>)> use,
                   std::function<void()> done);
    void Handed(uint64_t job, const std::vector<std::string>& keys, const Change* values,
                Done done);
    void StartWorker();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    // A failed read stops writing, so these change behind const reads too.
    mutable bool writable_ = false;
    mutable std::string unwritableCause_;
    mutable std::vector<StoreTrouble> troubles_;
    mutable Subject<StoreTrouble> troubleReported_;

#ifndef __EMSCRIPTEN__
    std::unique_ptr<StoreWorker> worker_;
#endif
    // Keys handed to the worker and not yet written: the newest job's value for each (none:
    // deleted; unknown: made by the worker).
    struct Pending {
        uint64_t job = 0;
        bool known = false;
        std::optional<std::string> value;
    };
    std::map<std::string, Pending> pending_;
    struct Waiting {
        std::string keys;
        Done done;
    };
    std::map<uint64_t, Waiting> waiting_;
};

}  // namespace engine
