// --list-backups and --restore-backup: the player's way back to a record the game kept aside,
// run on the data directory's store instead of a game.
#pragma once

#include <filesystem>
#include <string>

// Prints every record backup in the store and every damaged store file kept aside. Returns
// the exit status.
int ListBackups(const std::filesystem::path& dataDir);
// Puts the backup `name` back as its record (a record's name brings back its newest backup).
// Returns the exit status: 0 when restored, 2 when there is no such backup or it cannot be
// written.
int RestoreBackup(const std::filesystem::path& dataDir, const std::string& name);
