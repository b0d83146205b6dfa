/*
 * Loads the level map templates and keeps the sandbox world in `mapData`, moving it between the
 * preference store and the scene. Init starts both loads without waiting for them. The stored
 * world is taken in once, by a per-update watch or by the first method that needs it. A save runs
 * the other way: SaveMapData fills a fresh record from the scene, and WriteWorldAndRecord gives
 * the store a job that turns it into text. After saving a streamed world its blocks lie in
 * `savedBlocks_` rather than in `mapData`, so readers of the block lists must go through
 * GetMapData.
 */
#include "game/world/MapService.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/StoreBackups.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/core/PoolManager.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/BlockStore.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapManager.hpp"

namespace {

// Decides which root a restored creature goes under: these three kinds go to the monster root,
// other kinds to the neutral root. A new hostile kind must be added here, or it comes back from a
// save among the neutral creatures.
bool IsHostile(ePoolType type) {
    return type == ePoolType::Enemey_0 || type == ePoolType::Enemey_1 ||
           type == ePoolType::Enemey_2;
}

}  // namespace

// The whole part between the first and second underscore has to be a number: "Map_10_b" gives 10,
// while "Map", "Map_" and "Map_2b" give -1. Callers treat every negative result as unnumbered.
int MapService::MapTemplateNumber(const std::string& name) {
    size_t underscore = name.find('_');
    if (underscore == std::string::npos) {
        return -1;
    }
    size_t end = name.find('_', underscore + 1);
    // For "Map_10_b" the underscores are at 3 and 6, so the part starts at 4 and is 6 - 3 - 1 = 2
    // characters long. Without a second underscore it runs to the end of the name.
    std::string_view part(name.data() + underscore + 1,
                          (end == std::string::npos ? name.size() : end) - underscore - 1);
    int number = -1;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
    // from_chars stops at the first character that is not part of the number and still reports
    // success, so only the check that it reached the end rejects "2b".
    return ec == std::errc() && ptr == part.data() + part.size() ? number : -1;
}

void MapService::Init() {
    asyncLoadDone = false;
    ReadStoredRecord();
    mapTemplates.clear();
    engine::Engine::Current().assets().LoadAssetsAsync(
        kMapTemplatesKey, [this](bool ok, const std::vector<engine::GameObject*>& all) {
            // A failure does not stop the start-up: whatever templates did arrive are used and
            // `asyncLoadDone` is still set. The list may then be empty, which GetCurrentMapObject
            // handles.
            if (!ok) {
                engine::Log::Error("Loading the level maps failed");
            }
            for (engine::GameObject* templ : all) {
                if (MapTemplateNumber(templ->name()) < 0) {
                    // Unnumbered maps still play, after the numbered ones.
                    engine::Log::Error("Level map name has no number: " + templ->name());
                }
                mapTemplates.emplace_back(templ);
            }
            auto key = [](const engine::Ref<engine::GameObject>& t) {
                int number = MapTemplateNumber(t->name());
                return number < 0 ? std::numeric_limits<int>::max() : number;
            };
            // Stable, so templates with equal keys (unnumbered ones, or two with the same number)
            // keep the order they were delivered in. Of two maps with the same number, the first
            // is the one a level finds.
            std::stable_sort(mapTemplates.begin(), mapTemplates.end(),
                             [&](const auto& a, const auto& b) { return key(a) < key(b); });
            asyncLoadDone = true;
        });
}

void MapService::ReadStoredRecord() {
    mapData = MapData{};
    savedBlocks_.reset();
    // The parser works only on its argument and its own StoredWorld, never on the service, because
    // it runs on the store's worker. The result reaches `mapData` later, in TakeStoredWorld.
    storedWorld_ = engine::Engine::Current().prefs().ReadLater<StoredWorld>(
        kMapDataKey, [](std::optional<std::string> text) {
            StoredWorld world;
            if (!text) {
                return world;
            }
            world.present = true;
            world.data = MapData::FromText(*text, world.errors);
            if (!world.data || world.errors > 0) {
                world.text = std::move(*text);
            }
            return world;
        });
    // Ends the watch of an earlier read, so a repeated call leaves one watch running. The new one
    // lasts until TakeStoredWorld disposes it.
    storedWorldWatch.Dispose();
    storedWorldWatch = engine::EveryUpdate([this] {
        if (storedWorld_ && storedWorld_->ready) {
            TakeStoredWorld();
        }
    });
}

// Does its work once per read: the first call empties `storedWorld_`, and later calls return at
// once. It blocks the caller until the read is in.
void MapService::TakeStoredWorld() {
    if (!storedWorld_) {
        return;
    }
    engine::PreferenceStore& prefs = engine::Engine::Current().prefs();
    // A game that begins before the read is back waits for the read alone, never for saves
    // held up by another program: the read does not wait for them.
    while (!storedWorld_->ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Brings in what the read logged, before what is said about it here.
    prefs.Poll();
    // The pending read is cleared before anything below runs, because HasMapData and
    // RemoveUnknownBlocks lead back into this method. With `storedWorld_` still set they would
    // take in the moved-out value again.
    StoredWorld world = std::move(storedWorld_->value);
    storedWorld_.reset();
    storedWorldWatch.Dispose();
    if (!world.present) {
        storedWorldChecked_.OnNext(false);
        return;
    }
    if (!world.data) {
        std::string backup = engine::StoreBackups::Keep(prefs, kMapDataKey, world.text);
        engine::Log::Error("Sandbox save unreadable, the original kept as " + backup);
        // Only a world that was backed up may leave the store.
        if (!backup.empty()) {
            prefs.DeleteKey(kMapDataKey);
        }
        storedWorldChecked_.OnNext(HasMapData());
        return;
    }
    mapData = std::move(*world.data);
    if (world.errors > 0) {
        std::string backup = engine::StoreBackups::Keep(prefs, kMapDataKey, world.text);
        engine::Log::Error("Sandbox save partly unreadable, the original kept as " + backup);
    }
    RemoveUnknownBlocks();
    storedWorldChecked_.OnNext(true);
}

void MapService::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    itemService = launcher->GetService<ItemService>();
    userDataService = launcher->GetService<UserDataService>();
    userData = userDataService ? &userDataService->userData : nullptr;
    gameService = launcher->GetService<GameService>();
    poolManager = launcher->GetManager<PoolManager>();
    playerManager = launcher->GetManager<PlayerManager>();
    backGroupManager = launcher->GetManager<BackGroupManager>();
    mapManager = launcher->GetManager<MapManager>();
    // A read taken in before this point passed through RemoveUnknownBlocks while `itemService` was
    // still null, so nothing was judged; it is judged now. A read still pending gets the same
    // check in TakeStoredWorld.
    if (!storedWorld_) {
        RemoveUnknownBlocks();
    }
    if (gameService) {
        autosaveWatch = gameService->SubOnGameStateChange().Subscribe(
            [this](const eGameState& state) { FollowGameState(state); });
    }
}

// These callbacks capture `this`, so they must end before the service does.
MapService::~MapService() {
    autosaveWatch.Dispose();
    autosave.Dispose();
    storedWorldWatch.Dispose();
}

// Any state other than sandbox play ends the timer, so the next stretch of play starts a full
// interval again. The IsDisposed test keeps a repeated Processing notice from restarting a timer
// that is already running.
void MapService::FollowGameState(eGameState state) {
    bool playing = state == eGameState::Processing && gameService->isSandBox;
    if (!playing) {
        autosave.Dispose();
    } else if (autosave.IsDisposed()) {
        // Game time: a paused game does not autosave, and a long pause does not count as play.
        autosave = engine::Interval(kAutosaveSeconds, [this] {
            engine::Log::Info("Sandbox game saved automatically");
            SaveSandBoxGame();
        });
    }
}

// Goes through MapManager, which holds the roots that SaveMapData reads. True means the save was
// requested, not that it reached the store: the outcome of the write is only logged.
bool MapService::SaveSandBoxGame() {
    MapManager* map = mapManager.Get();
    if (!gameService || !gameService->isSandBox || !gameService->IsProcessing() || !map) {
        return false;
    }
    map->SaveCurrentMap();
    return true;
}

void MapService::RemoveUnknownBlocks() {
    // Ids are known only once the item table is in; without a table nothing is judged.
    if (!itemService || itemService->itemConfigDIC.empty() || !HasMapData()) {
        return;
    }
    if (mapData.RemoveUnknownBlocks(
            [this](int id) { return itemService->GetItemConfig(id) != nullptr; }) > 0) {
        engine::PreferenceStore& prefs = engine::Engine::Current().prefs();
        // Only the record in memory has lost the blocks so far. The store still holds the original
        // text, so it can be backed up here; the reduced world replaces it at the next save.
        std::string backup =
            engine::StoreBackups::Keep(prefs, kMapDataKey, prefs.GetString(kMapDataKey));
        engine::Log::Error("Sandbox save holds unknown blocks, the original kept as " + backup);
    }
}

// Takes in the pending read first, because that step may remove an unreadable world from the store
// and so change the answer.
bool MapService::HasMapData() {
    TakeStoredWorld();
    return engine::Engine::Current().prefs().HasKey(kMapDataKey);
}

bool MapService::HasMapDataSoFar() const {
    return engine::Engine::Current().prefs().HasKey(kMapDataKey);
}

const MapData& MapService::GetMapData() {
    TakeStoredWorld();
    SpreadSavedBlocks();
    return mapData;
}

// A streamed save leaves the block lists of `mapData` empty and keeps the blocks here. Dropping
// the copy afterwards keeps a second call from listing each block twice.
void MapService::SpreadSavedBlocks() {
    if (!savedBlocks_) {
        return;
    }
    savedBlocks_->ForEach([this](int x, int y, int id) {
        mapData.blockPositions.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
        mapData.blockIDs.push_back(id);
    });
    savedBlocks_.reset();
}

engine::GameObject* MapService::GetCurrentMapObject(engine::GameObject* parent) {
    DestroyCurrentMap();
    if (mapTemplates.empty()) {
        engine::Log::Error("No level maps");
        return nullptr;
    }
    int level = userData ? userData->level : 1;
    // Level n plays map n; past the last map (or where a number is missing) the maps come round
    // again in order.
    auto numbered = std::find_if(mapTemplates.begin(), mapTemplates.end(), [level](const auto& t) {
        return MapTemplateNumber(t->name()) == level;
    });
    int count = MapCount();
    // With 10 maps and no "Map_12", level 12 gives (12 - 1) % 10 = 1, the second map. In C++ the
    // remainder of a negative number is negative, so level 0 gives -1; adding `count` and taking
    // the remainder again makes that 9, a valid index.
    int index = numbered != mapTemplates.end() ? static_cast<int>(numbered - mapTemplates.begin())
                                               : ((level - 1) % count + count) % count;
    engine::GameObject* copy = engine::Instantiate(mapTemplates[index].Get(), parent);
    currentMapInstantiate = copy;
    return copy;
}

void MapService::DestroyCurrentMap() {
    if (engine::GameObject* map = currentMapInstantiate.Get()) {
        engine::Destroy(map);
    }
    currentMapInstantiate = nullptr;
}

// Positions and ids are parallel lists: entry i of both describes one block, so they must grow
// together. Objects without a BaseBlock are left out.
void MapService::AppendBlock(engine::GameObject* object) {
    if (BaseBlock* block = object->GetComponent<BaseBlock>()) {
        mapData.blockPositions.push_back(object->position());
        mapData.blockIDs.push_back(block->itemID);
    }
}

void MapService::SaveMapData(engine::GameObject* mapRoot, engine::GameObject* monsterRoot,
                             engine::GameObject* neutralRoot) {
    // Must come first: a read still pending would otherwise be taken in later and replace the new
    // record with the older stored world. It also brings in the rebirth point carried over below.
    TakeStoredWorld();
    // Starts from an empty record, so blocks and creatures that have left the scene do not linger.
    // The rebirth point is the one value not gathered again here, so it is copied across.
    MapData record;
    record.playerRebirthPoint = mapData.playerRebirthPoint;
    mapData = std::move(record);
    savedBlocks_.reset();
    PlayerManager* players = playerManager.Get();
    if (Player* player = players ? players->GetPlayer() : nullptr) {
        mapData.playerPosition = player->gameObject()->position();
    }
    if (BackGroupManager* clock = backGroupManager.Get()) {
        mapData.sandBoxTime = clock->worldTime;
        mapData.sandBoxDay = clock->worldDay;
    }
    std::shared_ptr<const BlockStore> blocks;
    if (const ChunkStreamer* streamer =
            mapRoot ? mapRoot->GetComponent<ChunkStreamer>() : nullptr) {
        // The whole world, in the scene or not; structures are in it as loose blocks already.
        // A copy of the chunks is all the frame pays; the worker lists and writes them.
        blocks = std::make_shared<const BlockStore>(streamer->store());
    } else if (mapRoot) {
        for (engine::GameObject* child : mapRoot->children()) {
            if (child->GetComponent<BaseBlock>()) {
                AppendBlock(child);
            } else if (child->GetComponent<BlockObject>()) {
                // A structure is saved as loose blocks.
                for (engine::GameObject* part : child->children()) {
                    AppendBlock(part);
                }
            }
        }
    }
    for (engine::GameObject* root : {monsterRoot, neutralRoot}) {
        if (!root) {
            continue;
        }
        for (engine::GameObject* child : root->children()) {
            // The three creature lists are filled together and read back by the same index in
            // RestoreCreatures. The kind is stored as text, which ParsePoolType turns back into a
            // type.
            if (OrganismBase* creature = child->GetComponent<OrganismBase>()) {
                mapData.monsterPositions.push_back(child->position());
                mapData.monsterTypes.emplace_back(ToString(creature->poolType));
                mapData.monsterHP.push_back(creature->currentHP);
            }
        }
    }
    // This member and the writing job share one copy. It is const, so neither can change it while
    // the other reads. Without a streamer it is null, because the loop above has already filled
    // the lists.
    savedBlocks_ = blocks;
    WriteWorldAndRecord(std::move(blocks));
}

void MapService::WriteWorldAndRecord(std::shared_ptr<const BlockStore> blocks) {
    // One transaction: a crash or a quit never leaves the inventory of one moment beside the
    // world of another (broken blocks both gone and in the backpack, or neither).
    std::vector<std::string> keys{kMapDataKey};
    std::optional<std::string> userText;
    int items = 0;
    if (userDataService) {
        keys.emplace_back(UserDataService::kUserDataKey);
        // Turned into text now rather than in the job, so the inventory belongs to the same moment
        // as the world even if the job runs later.
        userText = UserDataService::SerializeUserData(userDataService->userData);
        for (const ItemData& slot : userDataService->userData.sandBoxItemDatas) {
            items += slot.HasData() ? slot.count : 0;
        }
    }
    // Counted before `blocks` is moved into `build`; the counts serve only the log message.
    const size_t blockCount = blocks ? blocks->BlockCount() : mapData.BlockCount();
    const size_t creatureCount = mapData.CreatureCount();
    // The worker owns what it reads: the record of this moment and the copy of its blocks.
    auto build = [world = mapData, blocks = std::move(blocks), userText]() mutable {
        if (blocks) {
            blocks->ForEach([&world](int x, int y, int id) {
                world.blockPositions.push_back(
                    {static_cast<float>(x), static_cast<float>(y), 0.0f});
                world.blockIDs.push_back(id);
            });
        }
        std::vector<engine::PreferenceStore::Change> changes{{kMapDataKey, world.ToText()}};
        if (userText) {
            changes.push_back({UserDataService::kUserDataKey, std::move(*userText)});
        }
        return changes;
    };
    auto done = [blockCount, creatureCount, items](bool stored) {
        if (!stored) {
            engine::Log::Error("Writing the sandbox save failed");
            return;
        }
        engine::Log::Info("Sandbox world and user data saved together: blocks " +
                          std::to_string(blockCount) + " creatures " +
                          std::to_string(creatureCount) + " items " + std::to_string(items));
    };
    if (!engine::Engine::Current().prefs().WriteBuilt(keys, std::move(build), std::move(done))) {
        engine::Log::Error("Writing the sandbox save failed");
    }
}

void MapService::LoadMapDataToInstantiate(engine::GameObject* mapRoot,
                                          engine::GameObject* monsterRoot,
                                          engine::GameObject* neutralRoot) {
    if (!HasMapData()) {
        return;
    }
    // Called for its effect: it spreads the blocks of the last save into `mapData`, where
    // RestoreBlocks looks for them. Without it, a world saved and reloaded in one session would
    // come back without blocks.
    GetMapData();
    RestoreCreatures(monsterRoot, neutralRoot);
    RestoreBlocks(mapRoot);
}

void MapService::RestoreCreatures(engine::GameObject* monsterRoot,
                                  engine::GameObject* neutralRoot) {
    PoolManager* pools = poolManager.Get();
    if (!pools) {
        return;
    }
    for (size_t i = 0; i < mapData.CreatureCount(); ++i) {
        std::optional<ePoolType> type = ParsePoolType(mapData.monsterTypes[i]);
        if (!type) {
            engine::Log::Error("Sandbox save creature of unknown kind: " + mapData.monsterTypes[i]);
            continue;
        }
        engine::GameObject* go = pools->Get(*type, IsHostile(*type) ? monsterRoot : neutralRoot);
        OrganismBase* creature = go ? go->GetComponent<OrganismBase>() : nullptr;
        if (!creature) {
            engine::Log::Error("Sandbox save creature cannot be made: " + mapData.monsterTypes[i]);
            continue;
        }
        // Init comes before the saved position and health are written, so whatever it sets, the
        // saved values stand.
        creature->Init();
        go->SetPosition(mapData.monsterPositions[i]);
        creature->currentHP = mapData.monsterHP[i];
    }
}

void MapService::RestoreBlocks(engine::GameObject* mapRoot) {
    if (!itemService) {
        return;
    }
    if (ChunkStreamer* streamer = mapRoot ? mapRoot->GetComponent<ChunkStreamer>() : nullptr) {
        // Into the store; the chunks in play come into the scene as the world streams.
        for (size_t i = 0; i < mapData.BlockCount(); ++i) {
            if (!itemService->GetItemConfig(mapData.blockIDs[i])) {
                engine::Log::Error("Sandbox save block cannot be made: " +
                                   std::to_string(mapData.blockIDs[i]));
                continue;
            }
            const engine::Vector3 at = mapData.blockPositions[i];
            // Rounds to the nearest cell, since a plain cast cuts towards zero: 2.9999 would land
            // in cell 2 instead of 3, and -0.6 in 0 instead of -1.
            streamer->store().Set(static_cast<int>(std::lround(at.x)),
                                  static_cast<int>(std::lround(at.y)), mapData.blockIDs[i]);
        }
        return;
    }
    // Without a streamer each block becomes an object in the scene. An unknown id skips GetBlock,
    // so a non-null `block` also means that `config` is non-null when Init dereferences it. A
    // block that cannot be made is logged and the rest still load.
    for (size_t i = 0; i < mapData.BlockCount(); ++i) {
        const ItemConfig* config = itemService->GetItemConfig(mapData.blockIDs[i]);
        engine::GameObject* go =
            config ? itemService->GetBlock(mapData.blockIDs[i], mapData.blockPositions[i])
                   : nullptr;
        BaseBlock* block = go ? go->GetComponent<BaseBlock>() : nullptr;
        if (!block) {
            engine::Log::Error("Sandbox save block cannot be made: " +
                               std::to_string(mapData.blockIDs[i]));
            continue;
        }
        // The block has to end up directly under `mapRoot`, because SaveMapData looks for loose
        // blocks among its children.
        if (go->parent() != mapRoot) {
            go->SetParent(mapRoot, true);
        }
        block->Init(*config);
    }
}

void MapService::DeleteMapData() {
    // A world read at start-up that turns out unreadable is still kept aside first.
    TakeStoredWorld();
    mapData = MapData{};
    // Otherwise the next GetMapData would spread the deleted world's blocks into the empty record.
    savedBlocks_.reset();
    engine::Engine::Current().prefs().DeleteKey(kMapDataKey);
}

// Answers from the record in memory, so after a save it is the position just saved. Without a
// stored world it is a default Vector3.
engine::Vector3 MapService::GetSavePlayerPosition() {
    return HasMapData() ? mapData.playerPosition : engine::Vector3{};
}

// Changes only the record in memory; the point reaches the store with the next SaveMapData, which
// carries it into the new record.
void MapService::SavePlayerResetPoint(engine::Vector3 point) {
    mapData.playerRebirthPoint = point;
}
