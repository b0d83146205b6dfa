/*
 * Runs the two backup commands against the preference store in the data directory and prints the
 * outcome. Listing opens the store read-only and gathers from two places, records inside the store
 * and damaged files beside it; restoring opens it for writing and leaves the work to StoreBackups.
 */
#include "app/BackupCommands.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/storage/PreferenceStore.hpp"
#include "engine/storage/StoreBackups.hpp"

namespace {

std::filesystem::path StoreFile(const std::filesystem::path& dataDir) {
    return dataDir / "prefs.sqlite3";
}

}  // namespace

int ListBackups(const std::filesystem::path& dataDir) {
    // Looking changes nothing: a damaged store waits for the game to heal it.
    engine::PreferenceStore store(StoreFile(dataDir), engine::PreferenceStore::ReadOnly{});
    // Troubles are reported on stderr and the listing goes on, so the exit status stays 0.
    for (const engine::StoreTrouble& trouble : store.troubles()) {
        std::fprintf(stderr,
                     "blockfield: cannot read the backups in %s: %s; the next start of the game "
                     "repairs it and keeps the original aside\n",
                     StoreFile(dataDir).c_str(), trouble.detail.c_str());
    }
    std::vector<std::string> records = engine::StoreBackups::All(store);
    std::printf("Record backups (restore with --restore-backup NAME):\n");
    for (const std::string& name : records) {
        std::printf("  %s (%zu bytes)\n", name.c_str(), store.GetString(name).size());
    }
    if (records.empty()) {
        std::printf("  none\n");
    }
    std::vector<std::string> files;
    std::error_code ec;
    // Damaged copies are recognised by name alone: the store's file name followed by the infix.
    std::string prefix =
        StoreFile(dataDir).filename().string() + engine::PreferenceStore::kDamagedFileInfix;
    // With the error_code, a folder that cannot be opened yields no entries and the list says
    // "none".
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
        std::string name = entry.path().filename().string();
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        if (name.rfind(prefix, 0) == 0) {
            files.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting keeps the output stable.
    std::sort(files.begin(), files.end());
    std::printf("Damaged store files kept aside (what could be read was kept):\n");
    for (const std::string& file : files) {
        std::printf("  %s\n", file.c_str());
    }
    if (files.empty()) {
        std::printf("  none\n");
    }
    return 0;
}

int RestoreBackup(const std::filesystem::path& dataDir, const std::string& name) {
    engine::PreferenceStore store(StoreFile(dataDir));
    std::string message;
    bool ok = engine::StoreBackups::Restore(store, name, message);
    std::fprintf(ok ? stdout : stderr, "%s%s\n", ok ? "" : "blockfield: ", message.c_str());
    return ok ? 0 : 2;
}
