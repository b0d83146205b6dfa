// The fuzzed entry points: each takes raw bytes the way the game takes a stored record, a
// script file or a scene document, runs them through the game's own readers and aborts when
// the result breaks what the game relies on. libFuzzer drives them in `scripts/fuzz.sh`; the
// test suite replays the kept corpus and every input that ever crashed through the same ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

// "UserDatas": parse, read, mend; the mended record must hold what the game indexes and read
// back unchanged with nothing left to mend.
int SaveRecord(const uint8_t* data, size_t size);
// "MapData": parse and read; every number within the world, one block per cell, the lists
// parallel and bounded, and a clean round trip.
int SavedWorld(const uint8_t* data, size_t size);
// A script file's text through the script parser.
int ScriptLanguage(const uint8_t* data, size_t size);
// A scene document built as a template, written out and built again.
int Document(const uint8_t* data, size_t size);
// The bytes as the store's file: opened, checked, healed; the store must come out writable and
// sound, with the original kept aside byte for byte whenever it was moved.
int StoreFile(const uint8_t* data, size_t size);
// The text as the "Settings" record: read into values within their ranges, saved back the same.
int SettingsRecord(const uint8_t* data, size_t size);
// A line as the name given to --restore-backup: only a backup of ours is ever brought back, and
// only over its own record.
int BackupName(const uint8_t* data, size_t size);
// The first byte picks a table (items, recipes, drops, skins, wheel, rewards, block and wheel
// art lists), the rest is its JSON text: every row read or refused without a crash.
int AssetTable(const uint8_t* data, size_t size);
// A text art file through the sprite parser: every sprite it accepts is whole.
int SpriteArt(const uint8_t* data, size_t size);
// Lines as the SDK's messages to the callback object: a reward runs only for a completed video
// that was asked for, and at most once.
int SdkMessages(const uint8_t* data, size_t size);

struct NamedTarget {
    std::string_view name;  // the folder under tests/fuzz/corpus and tests/fuzz/crashes
    Target run;
};

inline constexpr NamedTarget kTargets[] = {
    {"save_record", SaveRecord},   {"saved_world", SavedWorld}, {"script", ScriptLanguage},
    {"document", Document},        {"store_file", StoreFile},   {"settings", SettingsRecord},
    {"backup_name", BackupName},   {"asset_table", AssetTable}, {"sprite_art", SpriteArt},
    {"sdk_messages", SdkMessages},
};

}  // namespace fuzz
