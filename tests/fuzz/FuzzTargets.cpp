/*
 * Feeds untrusted bytes to the game's readers and turns a broken invariant into an abort through
 * Require. Input that a reader refuses ends the run early with 0, since refusing is a valid
 * answer. What is accepted gets mended where the reader offers it, and is then checked against the
 * limits the game depends on. The save record, the world and the document are also written out and
 * read again, which catches a writer and reader that disagree. Only the document target needs an
 * engine, which DocumentEngine supplies.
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

#include "app/GameRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Document.hpp"
#include "engine/script/Script.hpp"
#include "game/data/UserData.hpp"
#include "game/world/MapData.hpp"

namespace fuzz {
namespace {

// A broken promise is a crash, so that libFuzzer keeps the input and the replay fails on it.
void Require(bool holds, const char* what) {
    if (!holds) {
        // The reason is printed first because abort ends the process without returning to the
        // caller.
        std::fprintf(stderr, "fuzz: broken: %s\n", what);
        std::abort();
    }
}

// The view copies nothing and is not null-terminated, so it must not outlive the input buffer and
// its size has to travel with it.
std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void Quiet() {
    // The initialiser of a function-local static runs once per process, so repeated fuzz runs pay
    // for this only on the first call.
    static bool once = [] {
        engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)once;
}

bool InWorld(float v) {
    // The limit itself passes, on either side of zero; NaN and both infinities do not.
    return std::isfinite(v) && std::fabs(v) <= engine::JsonFieldReader::kFloatLimit;
}

bool InWorld(engine::Vector3 v) {
    return InWorld(v.x) && InWorld(v.y) && InWorld(v.z);
}

// The engine a document is built against: the test's own, or one made once for the fuzzer.
engine::Engine& DocumentEngine() {
    // Static, so an engine made here outlives the call and serves the later inputs as well.
    static std::unique_ptr<engine::Engine> own;
    static bool registered = [] {
        RegisterAllComponents();
        return true;
    }();
    (void)registered;
    // Asked on each call rather than remembered, so an engine that a test fixture has already made
    // current is preferred to a new one.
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

}  // namespace

int SaveRecord(const uint8_t* data, size_t size) {
    Quiet();
    // Text that does not come out as an object leaves nothing to mend, so it counts as a pass.
    engine::Json stored = UserData::ParseText(Text(data, size));
    if (!stored.is_object()) {
        return 0;
    }
    // This count is not checked, since arbitrary input may well hold bad fields; only the second
    // reading below has to be free of them.
    int errors = 0;
    UserData record = UserData::FromJson(stored, errors);
    record.RepairLists();
    // Simple rules take the place of the game's tables, so no assets are needed. The first refuses
    // multiples of 3 (6 fails, 4 passes); the others accept ids below 5 and below 20.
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
    // The finite check is needed beside the comparison because infinity is also greater than zero.
    Require(std::isfinite(record.levelHP) && record.levelHP > 0.0f, "a living player");
    for (const auto* slots : {&record.itemDatas, &record.sandBoxItemDatas}) {
        for (const ItemData& slot : *slots) {
            // An empty slot must equal a default ItemData, so a count left behind without an item
            // fails too.
            Require(slot.HasData() ? slot.count > 0 : slot == ItemData{}, "slots hold items");
        }
    }
    Require(std::find(record.hasSkins.begin(), record.hasSkins.end(), 0) != record.hasSkins.end(),
            "skin 0 owned");

    // Mending has to reach a fixed point: the mended record, saved and read again, must give no
    // errors, need no list repairs and produce the same text.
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
    // Ids such as 3, 10 and 17 are refused, so blocks can vanish from anywhere in the lists, which
    // must still match afterwards.
    world.RemoveUnknownBlocks([](int id) { return id % 7 != 3; });
    // Checked before the loops below, which index these lists by the creature and block counts.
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
        // Positions are rounded to whole cells, so x values 2.6 and 3.2 share cell 3. Cell (3, 4)
        // gives the key 3000013 and (4, 3) gives 4000015. InWorld has to come first, because
        // llround has no defined result for NaN or values too large for it.
        long long cell = std::llround(p.x) * 1'000'003LL + std::llround(p.y);
        Require(cells.insert(cell).second, "one block per cell");
    }

    std::string saved = world.ToText();
    // ToText and ToJson are two ways to the same output, and a change to one must be matched in
    // the other.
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
    // Holds in both directions: a failure must report at least one error, and a success must
    // report none.
    Require(ok == errors.empty(), "a script parses exactly when no line is bad");
    // Runs even when parsing failed, so commands kept from a partly bad script must hold usable
    // numbers too.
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
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so leaves at the next test.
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
    std::unique_ptr<engine::GameObject> rebuilt =
        engine::DocumentBuilder::BuildTemplate(written, library, "fuzz.json");
    // Only the rebuild is required to succeed; the two object trees are not compared.
    Require(rebuilt != nullptr, "a written document builds again");
    return 0;
}

}  // namespace fuzz
