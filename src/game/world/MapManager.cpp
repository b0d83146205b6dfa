/*
 * Builds, runs and tears down the current map, either a sandbox world or a level. LoadSandBoxMap
 * attaches a ChunkStreamer, settles the width, then loads or generates the blocks into the
 * streamer's store and starts a one-second spawn cycle; ReSetMap puts up a level's map object
 * instead. Both first go through DeleteCurrentMap, which stops the timers and empties the creature
 * roots. Questions about the ground are answered from the store while there is a streamer and from
 * the scene's objects otherwise. CheckGameFinished confirms a level's win after a delay that
 * DeleteCurrentMap can cancel.
 */
#include "game/world/MapManager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Noise.hpp"
#include "engine/core/Random.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/scene/Layers.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserData.hpp"
#include "game/data/UserDataService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/MapData.hpp"
#include "game/world/MapService.hpp"
#include "game/world/WorldChildren.hpp"
#include "game/world/WorldSurface.hpp"

namespace {

// Hostiles never appear closer than this to the player's centre, horizontally.
constexpr float kSpawnClearance = 7.0f;
// Spawn points are found by a ray from this height straight down, this long.
constexpr float kSpawnRayTop = 20.0f;
// From height 20 the ray ends at -10; ground whose top lies lower yields no spawn point.
constexpr float kSpawnRayLength = 30.0f;
constexpr float kCameraTopLimit = 15.0f;
constexpr float kWinConfirmSeconds = 1.0f;

// Both comparisons are strict, so a column exactly 7 away is allowed: with the player at 0,
// columns -6 to 6 are barred and -7 and 7 are not.
bool NearPlayer(float x, float cx) {
    return cx - kSpawnClearance < x && x < cx + kSpawnClearance;
}

}  // namespace

MapManager::~MapManager() {
    OnDestroy();
}

void MapManager::Fields(engine::FieldVisitor& v) {
    ManagerBase::Fields(v);
    v.Field("mapRoot", mapRoot);
    v.Field("monsterRoot", monsterRoot);
    v.Field("neutralRoot", neutralRoot);
    v.Field("leftWall", leftWall);
    v.Field("rightWall", rightWall);
    v.Field("deadZoneY", deadZoneY);
    v.Field("trees", trees);
    v.Field("horizonHeight", horizonHeight);
    v.Field("horizonWidth", horizonWidth);
    v.Field("sandBoxScale", sandBoxScale);
    v.Field("sandBoxOffset", sandBoxOffset);
    v.Field("mapLowerLimit", mapLowerLimit);
    v.Field("treeMinCount", treeMinCount);
}

// The state subscription, the win timer and the spawn interval all call back with this captured,
// so they have to end before the object does. The destructor runs this as well, and resetting
// sandBoxComp lets a second run pass over it.
void MapManager::OnDestroy() {
    gameStateSubscription_.Dispose();
    delayGameFinishedIDisposable.Dispose();
    if (sandBoxComp) {
        sandBoxComp->Dispose();
        sandBoxComp.reset();
    }
}

void MapManager::Init() {
    // A sandbox load lowers the line to the world's bottom; levels keep the scene's own.
    levelDeadZoneY_ = deadZoneY;
    monsterRoot = gameObject()->Find("MonsterRoot");
    neutralRoot = gameObject()->Find("NeutralRoot");
}

void MapManager::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    gameService = launcher->GetService<GameService>();
    mapService = launcher->GetService<MapService>();
    itemService = launcher->GetService<ItemService>();
    userDataService = launcher->GetService<UserDataService>();
    playerManager = launcher->GetManager<PlayerManager>();
    if (gameService) {
        organismConfigs = gameService->organismConfigs;
        // Whenever the game goes back to NotStarted the map is torn down here, so whoever ends a
        // game need not call DeleteCurrentMap.
        gameStateSubscription_ =
            gameService->SubOnGameStateChange().Subscribe([this](const eGameState& state) {
                if (state == eGameState::NotStarted) {
                    DeleteCurrentMap();
                }
            });
    }
}

// Init only looks the two roots up by name. The ones still empty are created here, before a map is
// set up, because creatures are parented to them and counted by their children.
void MapManager::EnsureRoots() {
    if (!monsterRoot) {
        monsterRoot = engine::CreateGameObject("MonsterRoot", gameObject());
    }
    if (!neutralRoot) {
        neutralRoot = engine::CreateGameObject("NeutralRoot", gameObject());
    }
}

void MapManager::SetMapRoot(engine::GameObject* root) {
    mapRoot = root;
    // Blocks and drops taken from the pools land under the current world.
    if (itemService) {
        itemService->mapRoot = root;
    }
}

// Without a player the centre is taken as 0, so hostiles are then kept away from the origin's
// column.
float MapManager::PlayerCentreX() const {
    const PlayerManager* players = playerManager.Get();
    const Player* player = players ? players->GetPlayer() : nullptr;
    return player ? player->GetCentralPoint().x : 0.0f;
}

void MapManager::LoadSandBoxMap(bool isLoadMap) {
    // A world left over would lie under the new one, its spawn cycle still running.
    DeleteCurrentMap();
    // Made after DeleteCurrentMap, which would dispose of it again. It holds the spawn interval,
    // so disposing of it stops the spawning.
    sandBoxComp = std::make_unique<engine::CompositeDisposable>();
    SetMapRoot(engine::CreateGameObject("SandBoxMap", gameObject()));
    // The streamer has to be there before the world is filled: PlaceTerrainBlock writes to its
    // store and places nothing without it.
    chunkStreamer_ = mapRoot->AddComponent<ChunkStreamer>();
    EnsureRoots();
    // The width comes first because both ways of filling the world loop over horizonWidth, and the
    // walls below are placed by it.
    ApplyWorldWidth(isLoadMap);
    if (isLoadMap) {
        LoadSaveMap();
    } else {
        CreateNewMap();
    }
    // A level's own line could lie above the floor of the sandbox; ReSetMap puts back the value
    // kept by Init.
    deadZoneY = mapLowerLimit;
    GameLanuncher::Ins()->SetCameraNumericBoundaries(kCameraTopLimit, mapLowerLimit);
    // The walls stand at the playable width. The terrain goes on for kTerrainMargin columns behind
    // them, so its cut edge lies beyond the player's reach.
    const float wallX = static_cast<float>(horizonWidth);
    for (auto [wall, x] : {std::pair{leftWall.Get(), -wallX}, std::pair{rightWall.Get(), wallX}}) {
        if (wall) {
            wall->SetPosition({x, 0.0f, 0.0f});
            wall->SetActive(true);
        }
    }
    // Both counters are in seconds, since SpawnCycle takes one off each at every one-second tick.
    // The first spawn of a cycle therefore comes a full cycle after loading.
    updateNeutralTime = organismConfigs.neutralOrganismCycle;
    updateMonsterTime = organismConfigs.monsterCycle;
    sandBoxComp->Add(engine::Interval(1.0f, [this] { SpawnCycle(); }));
    // Where the player and the creatures stand is in the scene before the first step.
    if (ChunkStreamer* streamer = chunkStreamer_.Get()) {
        streamer->Stream();
    }
}

void MapManager::ChooseNewWorldColumns(int columns) {
    // usualHorizonWidth_ holds a value only while a wider world has replaced horizonWidth; when it
    // is empty, horizonWidth is itself the usual width.
    const int usual = usualHorizonWidth_.value_or(horizonWidth);
    // Each side has width + kTerrainMargin columns, so half the total less the margin is the
    // width. The halving is whole: 101 columns are built as 100.
    const int width = columns / 2 - kTerrainMargin;
    chosenHorizonWidth_.reset();
    // A choice no wider than usual is stored as no choice at all, which also clears an earlier
    // one.
    if (width > usual) {
        chosenHorizonWidth_ = width;
    }
}

std::optional<int> MapManager::SavedHorizonWidth() const {
    const MapData* saved =
        mapService && mapService->HasMapData() ? &mapService->GetMapData() : nullptr;
    if (!saved || saved->blockPositions.empty()) {
        return std::nullopt;
    }
    // Terrain runs from -width - margin to width + margin - 1, and every column reaches the
    // bottom row of rock, which cannot be broken (trees may hang over the ends; rock does not):
    // the ends of that row tell the width.
    float bottom = saved->blockPositions.front().y;
    for (const engine::Vector3& at : saved->blockPositions) {
        bottom = std::min(bottom, at.y);
    }
    // The bottom was taken from these same blocks, so at least one passes the test below and both
    // extremes are replaced before they are used.
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    for (const engine::Vector3& at : saved->blockPositions) {
        // Blocks sit on whole heights, so half a unit picks out one row: with the bottom at -20,
        // everything below -19.5.
        if (at.y < bottom + 0.5f) {
            lo = std::min(lo, at.x);
            hi = std::max(hi, at.x);
        }
    }
    // Solves both ends for the width. A row from -60 to 59 gives 60 - kTerrainMargin on either
    // side; should one end be short of blocks, the larger result still tells the width.
    return std::max(static_cast<int>(std::lround(hi)) - kTerrainMargin + 1,
                    -static_cast<int>(std::lround(lo)) - kTerrainMargin);
}

void MapManager::ApplyWorldWidth(bool isLoadMap) {
    const int usual = usualHorizonWidth_.value_or(horizonWidth);
    std::optional<int> width = isLoadMap ? SavedHorizonWidth() : chosenHorizonWidth_;
    // A choice serves one load only. It is dropped even when a saved world is loaded, so it cannot
    // widen a later new one.
    chosenHorizonWidth_.reset();
    // A world is never narrower than usual: a small saved world keeps the usual walls.
    if (width && *width > usual) {
        // With a usual width of 50 and a saved one of 200, 50 is kept here and 200 used. The next
        // world with no greater width of its own gets 50 back below. Between two wide worlds the
        // kept value stays 50.
        usualHorizonWidth_ = usual;
        horizonWidth = *width;
    } else if (usualHorizonWidth_) {
        horizonWidth = *usualHorizonWidth_;
        usualHorizonWidth_.reset();
    }
}

void MapManager::LoadSaveMap() {
    if (mapService) {
        mapService->LoadMapDataToInstantiate(mapRoot.Get(), monsterRoot.Get(), neutralRoot.Get());
    }
    // UpdateGroupPoint reads only the x of these points and finds the ground itself, so height 0
    // will do. It also refills the spawn points before each spawn of the cycle.
    organismOriginPoints.clear();
    for (int x = -horizonWidth; x < horizonWidth; ++x) {
        organismOriginPoints.push_back({static_cast<float>(x), 0.0f, 0.0f});
    }
    PlacePlayerAtSavePoint();
}

void MapManager::PlacePlayerAtSavePoint() {
    if (PlayerManager* players = playerManager.Get()) {
        players->ReSetPlayerToSandBoxSavePoint();
    }
}

void MapManager::PlaceTerrainBlock(int itemID, engine::Vector3 at) {
    // An item without a row in the table, or a world without a streamer, places nothing.
    ChunkStreamer* streamer = chunkStreamer_.Get();
    // Terrain comes from the plain block pool whatever the item (its ids are all served by it)
    // once its chunk is in play; the row gives look and solidity.
    if (streamer && itemService && itemService->GetItemConfig(itemID)) {
        streamer->store().Set(static_cast<int>(std::lround(at.x)),
                              static_cast<int>(std::lround(at.y)), itemID);
    }
}

void MapManager::CreateNewMap() {
    if (mapService) {
        mapService->DeleteMapData();
    }
    if (userDataService) {
        userDataService->ClearItemData(true);
    }
    organismPoints.clear();
    enemyOrganismPoints.clear();
    organismOriginPoints.clear();
    std::vector<engine::Vector3> treePoints;
    // The seed is the second noise coordinate for all columns, so one world samples a single line
    // through the noise and neighbouring columns get related heights.
    sandBoxSeed = engine::Random::Value();
    const float cx = PlayerCentreX();

    for (int x = -horizonWidth - kTerrainMargin; x < horizonWidth + kTerrainMargin; ++x) {
        const float fx = static_cast<float>(x);
        float n = engine::PerlinNoise(sandBoxOffset + sandBoxScale * fx * 0.01f, sandBoxSeed);
        // Noise of 0.5 is height 0. With horizonHeight 10, 0.75 gives 5 and 0.25 gives -5. floor
        // rounds down on both sides of zero, where a plain cast would make the step around 0 twice
        // as wide.
        int h = static_cast<int>(std::floor((n - 0.5f) * static_cast<float>(horizonHeight) * 2.0f));
        const float fh = static_cast<float>(h);
        PlaceTerrainBlock(kSurfaceItem, {fx, fh, 0.0f});
        // Holds for negative columns too, since -4 % 4 is 0. Columns in the margin are candidates
        // as well.
        if (x % 4 == 0) {
            treePoints.push_back({fx, fh + 1.0f, 0.0f});
        }
        // Creatures get only the columns strictly between the walls, unlike terrain and trees.
        if (-horizonWidth < x && x < horizonWidth) {
            organismOriginPoints.push_back({fx, fh + 1.0f, 0.0f});
            organismPoints.push_back({fx, fh + 2.0f, 0.0f});
            if (!NearPlayer(fx, cx)) {
                enemyOrganismPoints.push_back({fx, fh + 2.0f, 0.0f});
            }
        }
        int k = 0;
        for (float y = fh - 1.0f; y >= mapLowerLimit; y -= 1.0f, ++k) {
            // k is the depth under the surface block. With the surface at 0 and a lower limit of
            // -20, soil fills -1 to -4, stone -5 to -15 and bottom rock -16 to -20.
            int item = k < 4 ? kSoilItem : y > mapLowerLimit + 4.0f ? kStoneItem : kBottomRockItem;
            PlaceTerrainBlock(item, {fx, y, 0.0f});
        }
    }
    // Waits for the whole loop, so the random picks draw on every column and not only on the
    // leftmost ones.
    CreateNeutralOrganism(organismConfigs.startCreateNeutralOrganismCount);
    CreateMonster(organismConfigs.startCreateMonsterCount);
    CreateTree(std::move(treePoints));
    // The origin lies inside the ground in most worlds: the player starts on the surface of the
    // origin's column instead, standing in the cell over its top block.
    if (PlayerManager* players = playerManager.Get()) {
        // SurfaceAt reads the blocks just stored, so this has to follow the terrain and the trees.
        players->PlacePlayer(SurfaceAt(0.0f));
    }
}

engine::Vector3 MapManager::RebirthPoint() const {
    engine::Vector3 point =
        mapService ? mapService->GetMapData().playerRebirthPoint : engine::Vector3{};
    // A record without a sleep holds the origin, which lies inside the ground in most worlds.
    if (point == engine::Vector3{}) {
        return SurfaceAt(0.0f);
    }
    // The bed's place may have been built over since: then the top of its column.
    const PlayerManager* players = playerManager.Get();
    const Player* player = players ? players->GetPlayer() : nullptr;
    // Without a collider there is no box to test, and the saved point is returned as it stands.
    const engine::Collider2D* body = player ? player->bodyCollider.Get() : nullptr;
    if (body) {
        const engine::Bounds2D box = body->bounds();
        // Moves the player's present box to the saved point: standing at (10, 2) with the point at
        // (3, 5), the shift is (-7, 3).
        const engine::Vector2 shift = point.xy() - player->gameObject()->position().xy();
        if (SolidBlocksIn(box.min() + shift, box.max() + shift)) {
            return SurfaceAt(point.x);
        }
    }
    return point;
}

void MapManager::CreateTree(std::vector<engine::Vector3> treePoints) {
    const int spots = static_cast<int>(treePoints.size());
    // Keeps the minimum from exceeding the spots there are, so the range drawn from below is never
    // reversed.
    if (spots < treeMinCount) {
        treeMinCount = spots;
    }
    if (trees.empty()) {
        engine::Log::Error("The map manager has no tree templates");
        return;
    }
    // The upper end of Range is exclusive, as its use for indexes below shows, so equal bounds
    // would leave nothing to draw; in that case every spot is used.
    int count = treeMinCount == spots ? treeMinCount : engine::Random::Range(treeMinCount, spots);
    for (int i = 0; i < count && !treePoints.empty(); ++i) {
        engine::GameObject* templ =
            trees[engine::Random::Range(0, static_cast<int>(trees.size()))].Get();
        int spot = engine::Random::Range(0, static_cast<int>(treePoints.size()));
        // Blocks go to the store where possible. Only a template that StoreStructure refuses is
        // copied into the scene as objects.
        if (templ && !StoreStructure(templ, treePoints[spot])) {
            engine::GameObject* tree = engine::Instantiate(templ, mapRoot.Get(), treePoints[spot]);
            tree->SetLocalRotation(0.0f);
            if (BlockObject* structure = tree->GetComponent<BlockObject>()) {
                structure->Init();
            }
        }
        // The spot is taken off the list whether or not a tree came of it, so no two trees share
        // one.
        treePoints.erase(treePoints.begin() + spot);
    }
}

bool MapManager::StoreStructure(const engine::GameObject* templ, engine::Vector3 at) {
    ChunkStreamer* streamer = chunkStreamer_.Get();
    if (!streamer || !itemService || templ->childCount() == 0) {
        return false;
    }
    // All children are checked before the first is stored. A false therefore means nothing was
    // written, and the caller can copy the template without doubling any block.
    for (const engine::GameObject* child : templ->children()) {
        if (!child->GetComponent<BaseBlock>()) {
            return false;
        }
    }
    BlockStore& store = streamer->store();
    // In the order a copied structure brings its blocks to life, last child first.
    for (size_t i = templ->childCount(); i-- > 0;) {
        const engine::GameObject* child = templ->GetChild(i);
        const BaseBlock* block = child->GetComponent<BaseBlock>();
        // A block whose item is unknown is left out, yet the structure still counts as stored.
        if (!itemService->GetItemConfig(block->itemID)) {
            continue;
        }
        engine::Vector3 local = child->localPosition();
        int x = static_cast<int>(std::lround(at.x + local.x));
        int y = static_cast<int>(std::lround(at.y + local.y));
        // A block that clears its cell replaces what can be broken there; otherwise the first
        // block of a cell stays, as it does when a world is loaded.
        if (std::optional<int> there = store.Get(x, y)) {
            const ItemConfig* old = itemService->GetItemConfig(*there);
            // An old block without a row in the table counts as breakable, so a block that clears
            // its cell replaces it.
            if (!block->checkOverlapping || (old && old->CanDestroy == 0)) {
                continue;
            }
        }
        store.Set(x, y, block->itemID);
    }
    return true;
}

void MapManager::CreateNeutralOrganism(int count) {
    CreateOrganisms(neutralRoot.Get(), organismPoints, organismConfigs.maxNeutralOrganismCount,
                    count, false);
}

void MapManager::CreateMonster(int count) {
    CreateOrganisms(monsterRoot.Get(), enemyOrganismPoints, organismConfigs.maxMonsterCount, count,
                    true);
}

void MapManager::CreateOrganisms(engine::GameObject* root,
                                 const std::vector<engine::Vector3>& points, int maxCount,
                                 int count, bool hostile) {
    // An empty list has to be caught here, since the random pick below would index into it.
    if (!root || !gameService || points.empty()) {
        return;
    }
    const int alive = static_cast<int>(root->childCount());
    // Trims the batch to the room left: with 8 alive, a maximum of 10 and 5 asked for, 2 are made.
    // With more alive than the maximum the count turns negative and the loop does not run.
    if (alive + count > maxCount) {
        count = maxCount - alive;
    }
    for (int i = 0; i < count; ++i) {
        // Points are drawn with repetition, so two creatures of one batch may start at the same
        // place.
        engine::Vector3 at = points[engine::Random::Range(0, static_cast<int>(points.size()))];
        engine::GameObject* go = hostile ? gameService->GetRandomMonster(root, at)
                                         : gameService->GetRandomNeutralOrganisms(root, at);
        if (OrganismBase* creature = go ? go->GetComponent<OrganismBase>() : nullptr) {
            creature->Init();
        }
    }
}

void MapManager::SpawnCycle() {
    // The points are recomputed only when a spawn is due, because that looks at every column of
    // the world; the ground and the player may have changed since the last time.
    if (--updateNeutralTime <= 0) {
        UpdateGroupPoint();
        updateNeutralTime = organismConfigs.neutralOrganismCycle;
        // The + 1 makes the configured number reachable, as Range leaves out its upper end: 3
        // gives 1 to 3.
        CreateNeutralOrganism(
            engine::Random::Range(1, organismConfigs.cycleCreateNeutralOrganismrCount + 1));
    }
    if (--updateMonsterTime <= 0) {
        UpdateGroupPoint();
        updateMonsterTime = organismConfigs.monsterCycle;
        CreateMonster(engine::Random::Range(1, organismConfigs.cycleCreateMonsterCount + 1));
    }
}

void MapManager::UpdateGroupPoint() {
    const float cx = PlayerCentreX();
    organismPoints.clear();
    enemyOrganismPoints.clear();
    const ChunkStreamer* streamer = chunkStreamer_.Get();
    // The height span of the ray, 20 down to -10, in whole cells. A column takes the ray path only
    // when the streamer reports this span live.
    const int rayTop = static_cast<int>(std::ceil(kSpawnRayTop));
    const int rayBottom = static_cast<int>(std::floor(kSpawnRayTop - kSpawnRayLength));
    for (const engine::Vector3& origin : organismOriginPoints) {
        // A column out of play has no colliders to hit: its stored blocks answer instead.
        if (streamer &&
            !streamer->IsColumnLive(static_cast<int>(std::lround(origin.x)), rayTop, rayBottom)) {
            if (std::optional<engine::Vector3> p = StoredSpawnPoint(origin.x)) {
                organismPoints.push_back(*p);
                if (!NearPlayer(origin.x, cx)) {
                    enemyOrganismPoints.push_back(*p);
                }
            }
            continue;
        }
        std::vector<engine::RaycastHit2D> hits =
            engine::Physics2D::RaycastAll({origin.x, kSpawnRayTop}, {0.0f, -1.0f}, kSpawnRayLength);
        // Triggers are passed over, as a creature cannot stand on them; a column with nothing
        // solid in reach gives no point.
        auto solid = std::find_if(hits.begin(), hits.end(), [](const engine::RaycastHit2D& hit) {
            return hit.collider && !hit.collider->isTrigger();
        });
        if (solid == hits.end()) {
            continue;
        }
        // Measured from the block's own position and not from where the ray struck, which puts the
        // creature in the middle of the cell above.
        engine::Vector3 p = solid->collider->gameObject()->position() + engine::Vector3{0, 1, 0};
        organismPoints.push_back(p);
        if (!NearPlayer(origin.x, cx)) {
            enemyOrganismPoints.push_back(p);
        }
    }
}

namespace {

// The test captures the service pointer and looks up the item at each call, so it must not outlive
// the service. Without a service, or for an unknown id, nothing is solid.
WorldSurface::SolidItem SolidIn(const ItemService* items) {
    return [items](int id) {
        const ItemConfig* config = items ? items->GetItemConfig(id) : nullptr;
        return config && config->IsCollider == 1;
    };
}

}  // namespace

engine::Vector3 MapManager::SurfaceAt(float x) const {
    // In a sandbox the store is asked, because blocks out of play have no objects to find under
    // mapRoot.
    if (const ChunkStreamer* streamer = chunkStreamer_.Get()) {
        return WorldSurface::SurfacePoint(streamer->store(), SolidIn(itemService), x);
    }
    return WorldSurface::SurfacePoint(mapRoot.Get(), x);
}

bool MapManager::SolidBlocksIn(engine::Vector2 min, engine::Vector2 max) const {
    if (const ChunkStreamer* streamer = chunkStreamer_.Get()) {
        return WorldSurface::SolidBlockOverlaps(streamer->store(), SolidIn(itemService), min, max);
    }
    return WorldSurface::SolidBlockOverlaps(mapRoot.Get(), min, max);
}

std::optional<engine::Vector3> MapManager::StoredSpawnPoint(float x) const {
    const ChunkStreamer* streamer = chunkStreamer_.Get();
    if (!streamer || !itemService) {
        return std::nullopt;
    }
    const int column = static_cast<int>(std::lround(x));
    // Looks through the same heights as the spawn ray, so a column answers alike in and out of
    // play.
    std::optional<int> top = streamer->store().TopY(
        column, static_cast<int>(std::floor(kSpawnRayTop)),
        static_cast<int>(std::ceil(kSpawnRayTop - kSpawnRayLength)), [this](int id) {
            const ItemConfig* config = itemService->GetItemConfig(id);
            return config && config->IsCollider != 0;
        });
    if (!top) {
        return std::nullopt;
    }
    // One above the top solid block, as on the ray path: a top at 3 gives 4.
    return engine::Vector3{static_cast<float>(column), static_cast<float>(*top) + 1.0f, 0.0f};
}

void MapManager::ReSetMap() {
    // The roots have to exist before the creatures of the level's map are set up below, as they
    // leave the map during that pass.
    EnsureRoots();
    DeleteCurrentMap();
    // Undoes what LoadSandBoxMap did to the line; the side walls are likewise switched off, as
    // they belong to the sandbox only.
    deadZoneY = levelDeadZoneY_;
    for (engine::GameObject* wall : {leftWall.Get(), rightWall.Get()}) {
        if (wall) {
            wall->SetActive(false);
        }
    }
    engine::GameObject* map = mapService ? mapService->GetCurrentMapObject(gameObject()) : nullptr;
    SetMapRoot(map);
    if (!map || !itemService) {
        return;
    }
    // Backwards, because creatures leave the map during the pass.
    for (size_t i = map->childCount(); i-- > 0;) {
        engine::GameObject* child = map->GetChild(i);
        // InitBlock tells by its result whether the child was a block; only the others are tried
        // as creatures.
        if (!WorldChildren::InitBlock(child, *itemService)) {
            WorldChildren::InitCreature(child, this);
        }
    }
}

void MapManager::SaveCurrentMap() {
    if (mapService) {
        mapService->SaveMapData(mapRoot.Get(), monsterRoot.Get(), neutralRoot.Get());
    }
}

void MapManager::DeleteCurrentMap() {
    // A win confirmed for this map must not land on the next one: a level quit within the
    // confirmation second and started again would be won at 00:00.
    delayGameFinishedIDisposable.Dispose();
    // Ends the spawn interval, which would otherwise go on filling the roots after the map is
    // gone.
    if (sandBoxComp) {
        sandBoxComp->Dispose();
        sandBoxComp.reset();
    }
    if (engine::GameObject* root = mapRoot.Get()) {
        engine::Destroy(root);
    }
    // Passes null on to the item service too, so later blocks and drops are not put under the
    // destroyed root.
    SetMapRoot(nullptr);
    // The remembered key block belonged to the map just destroyed;
    // GetCurrentMapRandomBlockPosition searches afresh in the next one.
    curMapRandomBlock = nullptr;
    for (engine::GameObject* root : {monsterRoot.Get(), neutralRoot.Get()}) {
        if (!root) {
            continue;
        }
        // Runs backwards so that a creature leaving its root on recycling does not shift the ones
        // still to be visited.
        for (size_t i = root->childCount(); i-- > 0;) {
            if (OrganismBase* creature = root->GetChild(i)->GetComponent<OrganismBase>()) {
                creature->OnRecycle();
            }
        }
    }
}

// Searches the whole tree below root and stops at the first key block, so blocks nested inside
// structures count too.
bool MapManager::HasKeyBlock(const engine::GameObject* root) const {
    for (const engine::GameObject* child : root->children()) {
        const BaseBlock* block = child->GetComponent<BaseBlock>();
        if ((block && block->itemConfig.ItemType == kKeyBlockItemType) || HasKeyBlock(child)) {
            return true;
        }
    }
    return false;
}

void MapManager::CheckGameFinished() {
    if (!userDataService || !userDataService->userData.guideComplete) {
        return;
    }
    // The level is remembered at the moment of the check; the timer compares it so that a win
    // counts only for the level it was seen in.
    curCheckLevel = userDataService->GetLevel();
    // A level is won when no key block is left in the map and no creature under monsterRoot.
    // Neutral creatures do not hold it up.
    if (engine::GameObject* root = mapRoot.Get(); root && HasKeyBlock(root)) {
        return;
    }
    if (monsterRoot && monsterRoot->childCount() > 0) {
        return;
    }
    // A further check within the second starts the wait again, so only one confirmation is pending
    // at a time.
    delayGameFinishedIDisposable.Dispose();
    delayGameFinishedIDisposable = engine::Timer(kWinConfirmSeconds, [this] {
        // A second later the game may have ended, turned into a sandbox or moved to another level,
        // and any of these voids the win.
        if (gameService && gameService->IsProcessing() && !gameService->isSandBox &&
            userDataService->GetLevel() == curCheckLevel) {
            // Reported before the level number moves on, so whatever reacts to the win during this
            // call still reads the level just won.
            gameService->GameFinished(true);
            userDataService->AddOnSubLevel(1);
        }
        delayGameFinishedIDisposable.Dispose();
    });
}

engine::Vector2 MapManager::GetCurrentMapRandomBlockPosition() {
    engine::GameObject* root = mapRoot.Get();
    if ((gameService && gameService->isSandBox) || !root) {
        return {};
    }
    if (!curMapRandomBlock) {
        // Looks at direct children only and runs on after a match, so the last key block among
        // them is kept. It is remembered for later calls, while a search without a match is
        // repeated each time.
        for (engine::GameObject* child : root->children()) {
            const BaseBlock* block = child->GetComponent<BaseBlock>();
            if (block && block->itemConfig.ItemType == kKeyBlockItemType) {
                curMapRandomBlock = child;
            }
        }
    }
    if (!curMapRandomBlock) {
        return {};
    }
    // The position is read at each call, so a remembered block that has moved is reported where it
    // is now. (0, 0) stands for no answer: a sandbox, no map or no key block.
    engine::Vector3 at = curMapRandomBlock->position();
    return {at.x, at.y};
}
