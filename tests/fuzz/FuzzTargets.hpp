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

struct NamedTarget {
    std::string_view name;  // the folder under tests/fuzz/corpus and tests/fuzz/crashes
    Target run;
};

inline constexpr NamedTarget kTargets[] = {
    {"save_record", SaveRecord},
    {"saved_world", SavedWorld},
    {"script", ScriptLanguage},
    {"document", Document},
};

}  // namespace fuzz
