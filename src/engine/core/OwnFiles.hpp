// The game's files live in the player's own folders, and it writes nothing else. A file it
// makes or writes there is opened without following a symbolic link at its last step, so a
// link planted under one of its names never turns a write into damage elsewhere, and it is
// made with mode 0666 less the player's umask. A folder that another user owns or may write
// in is no place for these files at all: that user could plant such links, or swap the
// player's files for their own, between any two checks.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

// open(2) for writing (`flags` adds O_APPEND, O_CREAT, O_EXCL, O_TRUNC...), never through a
// symbolic link; -1 with errno (ELOOP for a link) when it fails.
int OpenOwnFile(const std::filesystem::path& file, int flags);
// A new or emptied file to write from the start, as a stdio stream; null with errno set.
std::FILE* CreateOwnFile(const std::filesystem::path& file);
// True when a symbolic link stands at `file` (a dangling one too).
bool IsSymlink(const std::filesystem::path& file);
// Makes `folder` and the parents it lacks. The folders made are never writable by others,
// whatever the umask allows, so that the next start does not have to refuse them.
// A folder that cannot be made is left to the first file that needs it to report.
void MakeOwnFolder(const std::filesystem::path& folder);
// Why `folder` cannot hold the game's files, written for the player: what is wrong, which
// folder and how to put it right. Empty when the folder is the player's own and no one else
// may write in it, or when it does not exist yet (it is made with the umask).
std::string ForeignFolderCause(const std::filesystem::path& folder, const std::string& role);

}  // namespace engine
