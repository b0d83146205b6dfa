/*
 * Opens files for writing without following a link at the final name, creates folders that only
 * their owner may write in, and explains in words why an existing folder is not the user's alone.
 * Ownership is judged by the effective user id. Failures come back as a negative descriptor, a
 * null stream or an empty text, except in folder creation, which drops them silently.
 */
#include "engine/core/OwnFiles.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// A folder its group may write in is still the player's own when the group is theirs alone:
// the private group named after them, with no one else in it, as many systems give each user.
bool GroupIsPrivate(gid_t gid) {
    const passwd* me = getpwuid(geteuid());
    const group* g = getgrgid(gid);
    // The group must be the user's primary one and bear the user's name. The member list may be
    // empty, since it need not name users who have the group as their primary one.
    if (!me || !g || gid != me->pw_gid || std::strcmp(g->gr_name, me->pw_name) != 0) {
        return false;
    }
    for (char** member = g->gr_mem; *member; ++member) {
        if (std::strcmp(*member, me->pw_name) != 0) {
            return false;
        }
    }
    return true;
}

std::string UserName(uid_t uid) {
    const passwd* p = getpwuid(uid);
    return p ? std::string(p->pw_name) : "uid " + std::to_string(uid);
}

}  // namespace

int OpenOwnFile(const std::filesystem::path& file, int flags) {
    // O_NOFOLLOW makes the open fail if the last path component is a link; links in earlier
    // components are still followed. The mode matters only when `flags` creates the file, and the
    // umask narrows it.
    return ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, 0666);
}

std::FILE* CreateOwnFile(const std::filesystem::path& file) {
    int fd = OpenOwnFile(file, O_CREAT | O_TRUNC);
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // On success the stream owns the descriptor and fclose closes it; only when fdopen fails must
    // it be closed here.
    if (fd >= 0 && !stream) {
        ::close(fd);
    }
    return stream;
}

bool IsSymlink(const std::filesystem::path& file) {
    struct stat st {};
    // lstat looks at the link itself, so a dangling link counts too; a missing path gives false.
    return ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void MakeOwnFolder(const std::filesystem::path& folder) {
    std::filesystem::path missing = folder;
    std::vector<std::filesystem::path> made;
    std::error_code ec;
    // Lists the missing folders before creating them, so that existing parents keep their
    // permissions. For /a/b/c with only /a present, it holds /a/b/c and /a/b.
    while (!missing.empty() && !std::filesystem::exists(missing, ec)) {
        made.push_back(missing);
        // Stops at a relative path's first part or at the root, which is its own parent.
        if (!missing.has_parent_path() || missing.parent_path() == missing) {
            break;
        }
        missing = missing.parent_path();
    }
    std::filesystem::create_directories(folder, ec);
    for (const std::filesystem::path& f : made) {
        std::filesystem::permissions(
            f, std::filesystem::perms::group_write | std::filesystem::perms::others_write,
            std::filesystem::perm_options::remove, ec);
    }
}

std::string ForeignFolderCause(const std::filesystem::path& folder, const std::string& role) {
    struct stat st {};
    // stat follows links, so the folder a link leads to is judged. A missing path, or one that is
    // not a folder, gives no cause.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return {};
    }
    const std::string name = "the " + role + " folder " + folder.string();
    const std::string risk =
        ": another user could plant links there that make the game overwrite your files, or "
        "swap your saves for theirs. ";
    const std::string own = "Use a folder of your own (--data-dir DIR)";
    if (st.st_uid != geteuid()) {
        return name + " belongs to " + UserName(st.st_uid) + risk + own +
               ", or, if it is yours, take it back: chown " + UserName(geteuid()) + " '" +
               folder.string() + "' && chmod go-w '" + folder.string() + "'";
    }
    bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    // Mode 0775 passes when the group is the user's private one; 0777 is reported whatever the
    // group.
    bool groupWrites = (st.st_mode & S_IWGRP) != 0 && !GroupIsPrivate(st.st_gid);
    if (othersWrite || groupWrites) {
        return name + " can be written by " + (othersWrite ? "every user" : "its group") + risk +
               own + ", or close it to others: chmod go-w '" + folder.string() + "'";
    }
    return {};
}

}  // namespace engine
