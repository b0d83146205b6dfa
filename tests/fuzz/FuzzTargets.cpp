/*
 * Feeds raw fuzz bytes to the game's parsers, stores and message handling, and aborts through
 * Require when a promise about the result breaks. Each target views its input through Text and
 * returns 0 whether the bytes were accepted or refused, so an abort is how a broken promise shows.
 * Where a format can be written back, the target saves what it read and reads it again, which
 * catches a writer and reader that disagree. State outlives a single input in places: the engine
 * from DocumentEngine and the stores of SettingsRecord and BackupName serve later inputs too, so
 * those targets overwrite or clear what came before.
 */
#include "fuzz/FuzzTargets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <fstream>
#include <sstream>

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/SpriteArt.hpp"
#include "engine/scene/Document.hpp"
#include "engine/script/Script.hpp"
#include "engine/storage/PreferenceStore.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "game/data/GameSettings.hpp"
#include "game/data/ItemConfig.hpp"
#include "game/data/LevelRewardConfig.hpp"
#include "game/data/SkinConfigs.hpp"
#include "game/data/TurntableConfig.hpp"
#include "game/data/UserData.hpp"
#include "game/platform/DesktopJavaRuntime.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/MapData.hpp"

namespace fuzz {
namespace {

// A broken promise is a crash, so that libFuzzer keeps the input and the replay fails on it.
void Require(bool holds, const char* what) {
    // A plain runtime test rather than assert, so the promises are also checked in builds that
    // define NDEBUG.
    if (!holds) {
        std::fprintf(stderr, "fuzz: broken: %s\n", what);
        std::abort();
    }
}

// Borrows the caller's bytes: the view ends with the target's call and has no terminating zero, so
// a parser must go by its size.
std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The static initializer runs on the first call alone, so a target can call this for each input at
// almost no cost.
void Quiet() {
    static bool once = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)once;
}

// NaN and both infinities fail; a value exactly at the limit, positive or negative, still passes.
bool InWorld(float v) {
    return std::isfinite(v) && std::fabs(v) <= engine::JsonFieldReader::kFloatLimit;
}

bool InWorld(engine::Vector3 v) {
    return InWorld(v.x) && InWorld(v.y) && InWorld(v.z);
}

// The engine a document is built against: the test's own, or one made once for the fuzzer.
engine::Engine& DocumentEngine() {
    // Static, so the engine made here stays alive between inputs. It stays empty as long as a
    // caller such as the test fixture already has a current engine.
    static std::unique_ptr<engine::Engine> own;
    // Registration happens once per process and before the engine below is built, so documents can
    // name components whichever engine is in use.
    static bool registered = [] {
        RegisterAllComponents();
        return true;
    }();
    (void)registered;
    // Asked on each call rather than once, because a fixture's engine may be gone by the next
    // call. Constructing an engine is what makes it current, and the return relies on that.
    if (!engine::Engine::HasCurrent()) {
        engine::EngineOptions options;
        options.assetsDir = BLOCKFIELD_SOURCE_ASSETS;
        options.dataDir = std::filesystem::temp_directory_path() / "blockfield-fuzz";
        options.logToFile = false;
        std::filesystem::create_directories(options.dataDir);
        own = std::make_unique<engine::Engine>(options);
    }
    return engine::Engine::Current();
}

// Binary mode keeps the bytes unchanged for comparison. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A folder of the fuzzer's own, emptied for each input.
std::filesystem::path FreshFolder(const char* name) {
    // The process id keeps fuzzer processes running side by side from emptying each other's
    // folders; removing first clears what an earlier process with the same id left.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (std::string("blockfield-fuzz-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

int SaveRecord(const uint8_t* data, size_t size) {
    Quiet();
    engine::Json stored = UserData::ParseText(Text(data, size));
    if (!stored.is_object()) {
        return 0;
    }
    // Errors from the first read are expected with damaged input and are not checked. The second
    // read, of text this code wrote itself, must report none.
    int errors = 0;
    UserData record = UserData::FromJson(stored, errors);
    record.RepairLists();
    // Plain arithmetic decides which ids pass, so both answers turn up without loading any config
    // table: the first predicate gives false for 6 and true for 7.
    record.RepairIds([](int id) { return id % 3 != 0; }, [](int id) { return id < 5; },
                     [](int id) { return id < 20; });
    Require(record.itemDatas.size() == UserData::kItemSlotCount, "21 level slots");
    Require(record.sandBoxItemDatas.size() == UserData::kItemSlotCount, "21 sandbox slots");
    Require(record.giftWatchADSCounts.size() == UserData::kGiftCount, "2 gift counts");
    Require(record.giftStates.size() == UserData::kGiftCount, "2 gift states");
    Require(record.turntableStep.size() == UserData::kTurntableCount, "8 wheel counters");
    Require(record.curSelectItemID >= 0 && record.curSelectItemID < UserData::kItemBarSlotCount,
            "the selected slot on the item bar");
    Require(record.gold >= 0 && record.level >= 1, "gold and level");
    Require(std::isfinite(record.levelHP) && record.levelHP > 0.0f, "a living player");
    // A filled slot needs a positive count, and an empty one must equal a default ItemData, so no
    // stray count or other field lingers in a slot that holds nothing.
    for (const auto* slots : {&record.itemDatas, &record.sandBoxItemDatas}) {
        for (const ItemData& slot : *slots) {
            Require(slot.HasData() ? slot.count > 0 : slot == ItemData{}, "slots hold items");
        }
    }
    Require(std::find(record.hasSkins.begin(), record.hasSkins.end(), 0) != record.hasSkins.end(),
            "skin 0 owned");

    // Saving happens after the repairs, so the second read must find nothing left to mend: no
    // errors, and RepairLists returning 0. Comparing the dumped text then covers every field that
    // ToJson writes.
    std::string saved = record.ToJson().dump();
    int againErrors = 0;
    UserData again = UserData::FromJson(UserData::ParseText(saved), againErrors);
    Require(againErrors == 0 && again.RepairLists() == 0, "a saved record reads clean");
    Require(again.ToJson().dump() == saved, "a saved record reads back unchanged");
    return 0;
}

int SavedWorld(const uint8_t* data, size_t size) {
    Quiet();
    int errors = 0;
    std::optional<MapData> read = MapData::FromText(Text(data, size), errors);
    if (!read) {
        return 0;
    }
    MapData& world = *read;
    // Gives false for ids such as 3 and 10. Dropping a block has to drop its entry from each block
    // list, which the size checks below would notice if it went wrong.
    world.RemoveUnknownBlocks([](int id) { return id % 7 != 3; });
    // Sizes are checked before the loops because those use one index across several lists; a
    // shorter list would be read past its end.
    Require(world.monsterTypes.size() == world.CreatureCount() &&
                world.monsterHP.size() == world.CreatureCount(),
            "parallel creature lists");
    Require(world.blockIDs.size() == world.BlockCount(), "parallel block lists");
    Require(world.CreatureCount() <= MapData::kMaxCreatures, "bounded creatures");
    Require(world.BlockCount() <= MapData::kMaxBlocks, "bounded blocks");
    Require(InWorld(world.sandBoxTime) && world.sandBoxDay >= 0, "the clock");
    Require(InWorld(world.playerPosition) && InWorld(world.playerRebirthPoint), "the player");
    for (size_t i = 0; i < world.CreatureCount(); ++i) {
        Require(InWorld(world.monsterPositions[i]), "creatures in the world");
        Require(std::isfinite(world.monsterHP[i]) && world.monsterHP[i] >= 0.0f, "creature health");
    }
    std::unordered_set<long long> cells;
    for (size_t i = 0; i < world.BlockCount(); ++i) {
        engine::Vector3 p = world.blockPositions[i];
        Require(InWorld(p), "blocks in the world");
        Require(world.blockIDs[i] >= 0, "block ids");
        // Folds the rounded x and y into one number and leaves z out: (2, -1) becomes 2,000,005.
        // Blocks at x 1.6 and 2.4 both round to 2, so with the same y they count as one cell and
        // the insert fails.
        long long cell = std::llround(p.x) * 1'000'003LL + std::llround(p.y);
        Require(cells.insert(cell).second, "one block per cell");
    }

    std::string saved = world.ToText();
    // ToText and ToJson are two routes to the same save, and they must agree byte for byte.
    Require(saved == world.ToJson().dump(), "the saved text is the JSON value's text");
    int againErrors = 0;
    std::optional<MapData> again = MapData::FromText(saved, againErrors);
    Require(again && againErrors == 0, "a saved world reads clean");
    Require(again->ToText() == saved, "a saved world reads back unchanged");
    return 0;
}

int ScriptLanguage(const uint8_t* data, size_t size) {
    engine::Script script;
    std::vector<engine::ScriptError> errors;
    bool ok = engine::ParseScript(Text(data, size), script, errors);
    Require(ok == errors.empty(), "a script parses exactly when no line is bad");
    // Runs even when the parse failed, so commands kept from a script with bad lines must hold
    // usable numbers too.
    for (const engine::ScriptCommand& cmd : script.commands) {
        Require(cmd.line >= 1 && std::isfinite(cmd.point.x) && std::isfinite(cmd.point.y) &&
                    std::isfinite(cmd.seconds) && cmd.seconds >= 0.0f && cmd.count >= 0,
                "commands hold usable numbers");
    }
    return 0;
}

int Document(const uint8_t* data, size_t size) {
    Quiet();
    engine::Engine& eng = DocumentEngine();
    std::string_view text = Text(data, size);
    // With exceptions turned off, malformed JSON comes back as a discarded value, which is not an
    // object and so leaves at the next test.
    engine::Json node = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    if (!node.is_object()) {
        return 0;
    }
    engine::TemplateLibrary* library = &eng.templates();
    std::unique_ptr<engine::GameObject> built =
        engine::DocumentBuilder::BuildTemplate(node, library, "fuzz.json");
    if (!built) {
        return 0;
    }
    engine::Json written = engine::DocumentBuilder::Serialize(*built, library);
    // The first build may refuse the document, but one that was built and serialized must build
    // again with the same library. Success is all that is asked; the two trees are not compared.
    std::unique_ptr<engine::GameObject> rebuilt =
        engine::DocumentBuilder::BuildTemplate(written, library, "fuzz.json");
    Require(rebuilt != nullptr, "a written document builds again");
    return 0;
}

// Uses the input as the database file itself, so the store may meet anything from an empty file to
// a sound database. Whatever it finds, it must end up writable and keep the new value.
int StoreFile(const uint8_t* data, size_t size) {
    Quiet();
    std::filesystem::path dir = FreshFolder("store");
    std::filesystem::path file = dir / "prefs.sqlite3";
    const std::string original(Text(data, size));
    { std::ofstream(file, std::ios::binary) << original; }
    {
        // The inner scope closes this store before the folder is scanned and the file opened a
        // second time.
        engine::PreferenceStore store(file);
        Require(store.IsWritable(), "a store that can be written");
        Require(store.SetString("UserDatas", "{}"), "a write that succeeds");
        for (const std::string& key : store.Keys("")) {
            Require(store.HasKey(key), "every listed key reads");
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // The rfind at position 0 is a starts-with test. SQLite's -wal and -shm side files share
        // the prefix but are not copies of the input, so they are skipped. An input the store can
        // use as it is may leave no such copy, and the loop then checks nothing.
        if (name.rfind(std::string("prefs.sqlite3") + engine::PreferenceStore::kDamagedFileInfix,
                       0) == 0 &&
            !name.ends_with("-wal") && !name.ends_with("-shm")) {
            Require(ReadBytes(entry.path()) == original, "the original kept byte for byte");
        }
    }
    engine::PreferenceStore again(file);
    Require(again.troubles().empty(), "the healed store opens sound");
    Require(again.GetString("UserDatas") == "{}", "the write is kept");
    std::filesystem::remove_all(dir);
    return 0;
}

int SettingsRecord(const uint8_t* data, size_t size) {
    Quiet();
    // Folder and store are made on the first input and reused, which saves opening a database each
    // time. Every input overwrites the same key, so the previous one does not leak in.
    static std::filesystem::path dir = FreshFolder("settings");
    static engine::PreferenceStore store(dir / "prefs.sqlite3");
    store.SetString(GameSettings::kSettingsKey, std::string(Text(data, size)));
    GameSettings read = GameSettings::Load(store);
    for (float volume : {read.effectsVolume, read.musicVolume}) {
        Require(std::isfinite(volume) && volume >= 0.0f && volume <= 1.0f, "volumes in 0..1");
    }
    // Compares the settings after loading has brought them into range, not the raw input, which
    // may have held anything.
    read.Save(store);
    Require(GameSettings::Load(store) == read, "saved settings read back the same");
    return 0;
}

// Treats the input as the name of a backup to restore. Of the two backups set up, one holds
// complete JSON and the other breaks off inside an array, so a restore may succeed for the first
// alone.
int BackupName(const uint8_t* data, size_t size) {
    Quiet();
    static std::filesystem::path dir = FreshFolder("backups");
    static engine::PreferenceStore store(dir / "prefs.sqlite3");
    const std::vector<std::pair<std::string, std::string>> records = {
        {"UserDatas", "{\"gold\":1}"},
        {"MapData", "{}"},
        {"UserDatas.corrupt.20260101-000000", "[\"old\"]"},
        {"MapData.corrupt.20260101-000000", "{\"blockIDs\": ["},
        {"Settings", "{}"},
    };
    // Deletions go in ahead of the new values because both name the same keys; the other way
    // round, the fresh records would be wiped. This undoes whatever the last input restored.
    std::vector<engine::PreferenceStore::Change> reset;
    for (const std::string& key : store.Keys("")) {
        reset.push_back({key, std::nullopt});
    }
    for (const auto& [key, value] : records) {
        reset.push_back({key, value});
    }
    Require(store.Write(reset), "the store is set up");
    std::string name(Text(data, size));
    std::string message;
    bool restored = engine::StoreBackups::Restore(store, name, message);
    Require(!message.empty(), "every answer says what happened");
    for (const auto& [key, value] : records) {
        // Backups must survive even a successful restore. A live record may differ in one case,
        // UserDatas after a restore, and its exact new value is checked below.
        if (key.find(".corrupt") != std::string::npos) {
            Require(store.GetString(key) == value, "no backup is lost or changed");
        } else if (!(restored && key == "UserDatas")) {
            Require(store.GetString(key) == value, "only the named record changes");
        }
    }
    if (restored) {
        Require(store.GetString("UserDatas") == "[\"old\"]", "only a readable backup comes back");
    }
    return 0;
}

int AssetTable(const uint8_t* data, size_t size) {
    Quiet();
    // Without this, data[0] would read past an empty input and size - 1 would wrap round to a huge
    // length.
    if (size == 0) {
        return 0;
    }
    std::string_view text = Text(data + 1, size - 1);
    engine::Json doc = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    const std::string where = "fuzz.json";
    // The first byte picks the table and the rest is its JSON, so a byte of 10 goes to case 2. The
    // document is passed on even when it did not parse, so each reader must cope with any value;
    // the results are not checked.
    switch (data[0] % 8) {
        case 0:
            for (const ItemConfig& c : ItemConfigArray::FromJson(doc, where).configs) {
                (void)c;
            }
            break;
        case 1:
            ItemCompositeConfigs::FromJson(doc, where);
            break;
        case 2:
            for (const DropConfigRoot& c : DropConfigArray::FromJson(doc, where).configs) {
                (void)c;
            }
            break;
        case 3:
            SkinConfigArray::FromJson(doc, where);
            break;
        case 4:
            TurntableConfigArray::FromJson(doc, where);
            break;
        case 5:
            LevelRewardConfigArray::FromJson(doc, where);
            break;
        case 6:
            BlockAssetConfigs::FromJson(doc, where);
            break;
        default:
            TurntableAssetConfigs::FromJson(doc, where);
            break;
    }
    return 0;
}

int SpriteArt(const uint8_t* data, size_t size) {
    std::vector<engine::SpriteImage> sprites;
    std::string error;
    bool ok = engine::ParseSpriteText(Text(data, size), "fuzz.sprites", sprites, error);
    Require(ok == error.empty(), "an error exactly when the file is refused");
    for (const engine::SpriteImage& s : sprites) {
        // Four bytes per pixel: an 8 by 8 sprite needs 256. The cast comes first so that the
        // product is worked out in size_t and large sides do not overflow int.
        Require(s.width > 0 && s.height > 0 &&
                    s.pixels.size() == static_cast<size_t>(s.width) * s.height * 4,
                "sprites with whole pixels");
    }
    return 0;
}

// Plays the input line by line as a session: "ask" requests a video, "to X" posts the whole line
// to the object named X, and other lines go to unionSdkCallback as messages.
int SdkMessages(const uint8_t* data, size_t size) {
    Quiet();
    engine::Engine& eng = DocumentEngine();
    JavaRuntime::Install(std::make_unique<DesktopJavaRuntime>(AdsPolicy::Manual));
    engine::GameObject* holder = eng.scene().CreateGameObject("SDKManager");
    SDKManager* sdk = holder->AddComponent<SDKManager>();
    sdk->Init();
    int asked = 0;
    int granted = 0;
    int completions = 0;
    std::istringstream lines{std::string(Text(data, size))};
    for (std::string line; std::getline(lines, line);) {
        if (line == "ask") {
            ++asked;
            // The callback refers to a local counter, so it must not still be pending once this
            // function has returned.
            sdk->ShowRewardedAds([&granted] { ++granted; });
            continue;
        }
        // Counts exact matches alone, the same text that is posted to unionSdkCallback, so the
        // total is an upper bound on the rewards that may be paid.
        completions += line == "onRewardVideoComplete" ? 1 : 0;
        eng.PostMessage(line.rfind("to ", 0) == 0 ? line.substr(3) : "unionSdkCallback", line);
        eng.RunFrame();
    }
    // What the last input left pending must not pay this one.
    sdk->ShowRewardedAds([] {});
    // This completion is left out of the count on purpose. For an input of just "ask", granted
    // must stay 0; if this message paid that earlier request, 1 would exceed 0 completions and the
    // check would fail.
    eng.PostMessage("unionSdkCallback", "onRewardVideoComplete");
    eng.RunFrame();
    Require(granted <= asked && granted <= completions,
            "a reward only for a video asked and watched");
    engine::Destroy(holder);
    // Several objects may carry this name, so it repeats until Find returns null. It ends because
    // a destroyed object is no longer found; receivers left behind would hear the next input's
    // messages.
    while (engine::GameObject* receiver = eng.scene().Find("unionSdkCallback")) {
        engine::Destroy(receiver);
    }
    eng.RunFrame();
    return 0;
}

}  // namespace fuzz
