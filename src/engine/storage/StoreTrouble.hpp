// What went wrong with the preference store, as the game needs to tell the player. Every
// trouble is also logged, with its cause, where it happens.
#pragma once

#include <string>

namespace engine {

enum class StoreTroubleKind {
    // The file was damaged and has been rebuilt; every record could still be read.
    Healed,
    // The file was damaged and has been rebuilt; the records named in `detail` were lost.
    RecordsLost,
    // The file was no store of ours (foreign, overwritten, a folder); a new store began.
    Replaced,
    // A record the game could not use was kept aside as a backup (`detail` names it).
    RecordKeptAside,
    // Nothing can be written this session (read-only or unusable folder, full disk).
    Unwritable,
    // Another program holds the store; nothing is written this session.
    Busy,
    // A read failed during play; writing stops so the stored progress is not overwritten.
    ReadFailed,
    // One save did not reach the disk; the previous values are still stored.
    WriteFailed,
    // Another program holds the store for now; the saves wait and are tried again.
    Delayed,
};

struct StoreTrouble {
    StoreTroubleKind kind;
    std::string detail;
};

// Whether the player has lost, or will lose, progress through this trouble.
inline bool LosesProgress(StoreTroubleKind kind) {
    return kind != StoreTroubleKind::Healed;
}

}  // namespace engine
