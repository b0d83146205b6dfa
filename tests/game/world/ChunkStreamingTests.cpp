// A wide sandbox world keeps all of its blocks in its store and only the chunks around the
// view, the player and the creatures in the scene: walking far brings the blocks ahead in before
// they are seen, a block broken far behind stays broken, saving writes the whole world, a
// creature far from the player still stands on the ground, and a dropped item whose ground
// leaves the scene waits where it is for the ground to come back. The light covers the whole
// world from the store and follows its changes one cell at a time.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "engine/render/Camera.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/ChunkStreamer.hpp"
#include "game/world/LightOverlay.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"

using engine::GameObject;

namespace {

using Cell = std::pair<int, int>;

// Holds plain pointers into the running game. SetUp fills map, game and player; streamer stays
// null until NewWorld has run, and store(), Surface, StandAt, Drop and Expected all go through it,
// so a test calls NewWorld before using them.
class ChunkStreamingTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        map = Manager<MapManager>();
        game = Service<GameService>();
        player = Manager<PlayerManager>()->GetPlayer();
    }

    // A new world of `columns` columns, in play.
    void NewWorld(int columns) {
        // The width has to be chosen before the load, because LoadSandBoxMap(false) is what makes
        // the new world; passing true, as the reload test does, brings back the saved one.
        map->ChooseNewWorldColumns(columns);
        map->LoadSandBoxMap(false);
        game->GameProcessing(true);
        streamer = map->GetChunkStreamer();
        ASSERT_NE(streamer, nullptr);
    }

    const BlockStore& store() const { return streamer->store(); }

    // Asks the store and not the scene, so it also answers for columns whose chunks are out of
    // play. Blocks without a collider are passed over. The search covers rows 30 to -40, and a
    // column with nothing solid there gives -40.
    int Surface(int x) {
        ItemService* items = Service<ItemService>();
        return store()
            .TopY(x, 30, -40,
                  [items](int id) {
                      const ItemConfig* config = items->GetItemConfig(id);
                      return config && config->IsCollider != 0;
                  })
            .value_or(-40);
    }

    // Puts the player down on the ground of column x and lets the camera catch up.
    void StandAt(int x) {
        // One row over the top solid block is the first free cell: with the ground at row 5 the
        // player is put at 6. The frames that follow also give the streamer time to react, so
        // tests may ask IsLive straight after this.
        Manager<PlayerManager>()->PlacePlayer(
            {static_cast<float>(x), static_cast<float>(Surface(x) + 1), 0.0f});
        Frames(3);
    }

    // The blocks in the scene, by cell.
    std::map<Cell, BaseBlock*> SceneBlocks() const {
        // A snapshot of raw pointers, good only until blocks enter or leave the scene. Take a new
        // one after moving the player or breaking something.
        std::map<Cell, BaseBlock*> cells;
        Collect(map->mapRoot.Get(), cells);
        return cells;
    }
    // Walks the whole tree under root, so it does not matter how deep the blocks are parented.
    // Objects that are not blocks, and blocks that are not active, add nothing themselves but
    // their children are still visited.
    static void Collect(GameObject* root, std::map<Cell, BaseBlock*>& cells) {
        for (GameObject* child : root->children()) {
            if (auto* block = child->GetComponent<BaseBlock>(); block && block->active) {
                engine::Vector3 at = child->position();
                // Rounds instead of truncating: a block at -2.9999 belongs to cell -3, while a
                // plain cast would put it in -2.
                cells[{static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))}] =
                    block;
            }
            Collect(child, cells);
        }
    }
    // A full copy by cell and id, so two worlds can be compared with one EXPECT_EQ even after the
    // first has been unloaded.
    std::map<Cell, int> StoredCells() const {
        std::map<Cell, int> cells;
        store().ForEach([&](int x, int y, int id) { cells[{x, y}] = id; });
        return cells;
    }

    // Nobody else keeps a place in play once the player has left.
    void SendCreaturesAway() {
        for (GameObject* root : {map->monsterRoot.Get(), map->neutralRoot.Get()}) {
            // Counts down because OnRecycle can take the creature off its root; going from the
            // end, the indices still to come stay valid. With three children it visits 2, 1, 0,
            // and an empty root is skipped without the unsigned index wrapping.
            for (size_t i = root->childCount(); i-- > 0;) {
                root->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
            }
        }
    }

    // An item dropped at the cell `above` rows over the ground of column x.
    engine::Ref<BaseItem> Drop(int x, int above) {
        ItemService* items = Service<ItemService>();
        GameObject* root = map->mapRoot.Get();
        // SpawnDropItem is not used for a result here, so the item is found as the newest child of
        // mapRoot. That holds only if exactly one child was added, which the count checks.
        const size_t before = root->childCount();
        items->SpawnDropItem(*items->GetItemConfig(kSoilItem),
                             {static_cast<float>(x), static_cast<float>(Surface(x) + above), 0.0f});
        EXPECT_EQ(root->childCount(), before + 1);
        return root->GetChild(root->childCount() - 1)->GetComponent<BaseItem>();
    }

    // Puts a block of `itemID` in the cell, as a placed block comes to life.
    void Place(int itemID, Cell at) {
        ItemService* items = Service<ItemService>();
        GameObject* go = items->GetBlock(
            itemID, {static_cast<float>(at.first), static_cast<float>(at.second), 0.0f});
        ASSERT_NE(go, nullptr);
        go->GetComponent<BaseBlock>()->Init(*items->GetItemConfig(itemID));
    }

    LightOverlay* Light() { return scene().Find("LightOverlay")->GetComponent<LightOverlay>(); }

    // What the light map should hold in a cell: what the world's block there is.
    LightMap::Cell Expected(const LightOverlay& light, Cell at) {
        // The order of the tests matters: an id listed in lightItems is an Emitter whether or not
        // it has a collider, and only the others are sorted into SeeThrough and Solid. The config
        // is read without a check, so every stored id must have one.
        std::optional<int> id = store().Get(at.first, at.second);
        if (!id) {
            return LightMap::Cell::Open;
        }
        if (std::find(light.lightItems.begin(), light.lightItems.end(), *id) !=
            light.lightItems.end()) {
            return LightMap::Cell::Emitter;
        }
        const ItemConfig* config = Service<ItemService>()->GetItemConfig(*id);
        return config->IsCollider == 0 ? LightMap::Cell::SeeThrough : LightMap::Cell::Solid;
    }

    // Ids into the game's item table; they have to stay in step with it. The fuse test, for one,
    // needs the block of kTntItem to carry a Block_TNT.
    static constexpr int kTntItem = 25;
    static constexpr int kTorchItem = 26;
    static constexpr int kStoneItem = 4;
    static constexpr int kSoilItem = 1;

    MapManager* map = nullptr;
    GameService* game = nullptr;
    Player* player = nullptr;
    // Belongs to the loaded world, so it is fetched again after each load.
    ChunkStreamer* streamer = nullptr;
};

}  // namespace

TEST(BlockStoreTest, CellsOnEitherSideOfAChunkBorderAndOfTheOriginAreTheirOwn) {
    BlockStore store;
    // Pairs that would collide under careless arithmetic: (-1,-1) and (0,0) lie across the origin,
    // -16 and -17 across a chunk border. The id 0 is there on purpose: Get returns an optional,
    // and an empty one does not equal 0, so block 0 must be told apart from no block.
    const struct {
        int x, y, id;
    } cells[] = {{-1, -1, 4}, {0, 0, 1}, {-16, 5, 11}, {-17, 5, 12}, {15, -16, 0}, {16, -17, 13}};
    for (const auto& c : cells) {
        store.Set(c.x, c.y, c.id);
    }
    for (const auto& c : cells) {
        EXPECT_EQ(store.Get(c.x, c.y), c.id) << c.x << "," << c.y;
    }
    EXPECT_EQ(store.BlockCount(), std::size(cells));
    // Chunks are found by rounding down, not toward zero. With 16 cells to a side, -17 / 16 is -1
    // in C++ but the chunk wanted is -2, and -1 belongs to chunk -1, not 0.
    EXPECT_EQ(BlockStore::ChunkOf(-1, -16), (BlockStore::ChunkKey{-1, -1}));
    EXPECT_EQ(BlockStore::ChunkOf(-17, 16), (BlockStore::ChunkKey{-2, 1}));
    store.Set(0, 0, 5);
    EXPECT_EQ(store.BlockCount(), std::size(cells)) << "a block put over another replaces it";
    // Clearing twice must count once: six blocks become five, not four.
    store.Clear(-17, 5);
    store.Clear(-17, 5);
    EXPECT_FALSE(store.Get(-17, 5));
    EXPECT_EQ(store.Get(-16, 5), 11);
    EXPECT_EQ(store.BlockCount(), std::size(cells) - 1);
    // Column -17, row 5 is in chunk {-2, 0}; its neighbour at -16 is in chunk {-1, 0} and stays.
    EXPECT_TRUE(store.ChunkEmpty({-2, 0})) << "its only block is gone";
}

TEST_F(ChunkStreamingTest, WalkingFarRightTheGroundAheadIsInTheSceneBeforeItIsSeen) {
    NewWorld(1000);
    const size_t stored = store().BlockCount();
    // An average of more than 40 blocks per column; it makes sure the world is big enough for the
    // comparison with half of it at the end to mean something.
    EXPECT_GT(stored, 40'000u);
    engine::Camera* camera = launcher().mainCamera.Get();
    ASSERT_NE(camera, nullptr);
    size_t mostInScene = 0;
    for (int x = 0; x <= 320; x += 4) {
        StandAt(x);
        const std::map<Cell, BaseBlock*> scene = SceneBlocks();
        mostInScene = std::max(mostInScene, scene.size());
        // Everything within two units beyond the screen's edges is there already.
        engine::Rect view = camera->view();
        // Rounds outward before adding the two units, so cells cut by the screen's edge are
        // included: a left edge at 10.4 starts the check at column 8.
        for (int cx = static_cast<int>(std::floor(view.x)) - 2;
             cx <= static_cast<int>(std::ceil(view.x + view.width)) + 2; ++cx) {
            for (int cy = static_cast<int>(std::floor(view.y)) - 2;
                 cy <= static_cast<int>(std::ceil(view.y + view.height)) + 2; ++cy) {
                // The store decides what must be there; cells it has no block for are not looked
                // at.
                if (std::optional<int> id = store().Get(cx, cy)) {
                    auto shown = scene.find({cx, cy});
                    ASSERT_NE(shown, scene.end()) << "missing at " << cx << "," << cy;
                    ASSERT_EQ(shown->second->itemID, *id);
                }
            }
        }
    }
    EXPECT_GT(player->gameObject()->position().x, 300.0f);
    EXPECT_EQ(store().BlockCount(), stored) << "walking changes nothing in the world";
    EXPECT_LT(mostInScene, stored / 2) << "the world far away is not in the scene";
}

TEST_F(ChunkStreamingTest, ABlockBrokenFarAwayIsStillBrokenWhenWalkedBackToAndAfterAReload) {
    NewWorld(1000);
    // Nobody else keeps the place in play once the player has left.
    for (GameObject* root : {map->monsterRoot.Get(), map->neutralRoot.Get()}) {
        for (size_t i = root->childCount(); i-- > 0;) {
            root->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
        }
    }
    StandAt(200);
    // The top block of its column, so the one below can serve as a witness: it shows whether the
    // chunk is in the scene, which the broken cell's absence alone could not.
    const Cell broken{203, Surface(203)};
    std::map<Cell, BaseBlock*> scene = SceneBlocks();
    ASSERT_TRUE(scene.contains(broken));
    ASSERT_TRUE(scene.at(broken)->BlockOnDestroy(true));
    EXPECT_FALSE(store().Get(broken.first, broken.second));

    StandAt(-300);
    // The chunk really has to leave, or finding the cell empty on the way back would say nothing
    // about streaming.
    EXPECT_FALSE(streamer->IsLive(BlockStore::ChunkOf(broken.first, broken.second)));
    EXPECT_FALSE(SceneBlocks().contains({broken.first, broken.second - 1}));
    StandAt(200);
    scene = SceneBlocks();
    EXPECT_FALSE(scene.contains(broken));
    EXPECT_TRUE(scene.contains({broken.first, broken.second - 1})) << "the block below is back";

    // Taken before saving, as the reference for the reloaded world: the count is compared with the
    // saved data, then every cell and id with the new store.
    const std::map<Cell, int> world = StoredCells();
    map->SaveCurrentMap();
    EXPECT_EQ(Service<MapService>()->GetMapData().BlockCount(), world.size())
        << "every block of the world is saved, in the scene or not";
    game->GameNotStarted();
    map->LoadSandBoxMap(true);
    game->GameProcessing(true);
    // store() reads through this pointer, so it must be renewed before StoredCells looks at the
    // reloaded world.
    streamer = map->GetChunkStreamer();
    EXPECT_EQ(StoredCells(), world);
    Frames(3);
    EXPECT_FALSE(SceneBlocks().contains(broken));
    EXPECT_TRUE(SceneBlocks().contains({broken.first, broken.second - 1}));
}

TEST_F(ChunkStreamingTest, ACreatureFarFromThePlayerStandsOnTheGround) {
    NewWorld(1000);
    ASSERT_GT(map->neutralRoot->childCount() + map->monsterRoot->childCount(), 0u);
    GameObject* creature = map->neutralRoot->childCount() > 0 ? map->neutralRoot->GetChild(0)
                                                              : map->monsterRoot->GetChild(0);
    // The reference tells whether the creature still exists after the run; the plain pointer is
    // used again only once that has been asserted.
    engine::Ref<GameObject> held = creature;
    // A column out of play: no one else is near it.
    int far = 300;
    // Moves one chunk at a time from column 300 until it finds one out of play, and gives up at
    // 480 or beyond; the assertion after the loop catches a search that found none.
    while (far < 480 && streamer->IsLive(BlockStore::ChunkOf(far, Surface(far)))) {
        far += BlockStore::kChunkSize;
    }
    ASSERT_FALSE(streamer->IsLive(BlockStore::ChunkOf(far, Surface(far))));
    creature->SetPosition({static_cast<float>(far), static_cast<float>(Surface(far) + 2), 0.0f});
    RunSeconds(3.0);
    ASSERT_TRUE(held);
    const float x = creature->position().x;
    // The creature may have wandered during the three seconds, so the ground is measured under
    // where it is now, not at the column it was put in.
    const int ground = Surface(static_cast<int>(std::lround(x)));
    EXPECT_GT(creature->position().y, static_cast<float>(ground)) << "fell through at " << x;
    EXPECT_LT(creature->position().y, static_cast<float>(ground + 3));
    EXPECT_NE(creature->GetComponent<OrganismBase>(), nullptr);
    EXPECT_TRUE(creature->IsChildOf(map->neutralRoot.Get()) ||
                creature->IsChildOf(map->monsterRoot.Get()));
}

TEST_F(ChunkStreamingTest, ALitFuseKeepsItsChunkInPlayUntilTheBlastEvenWithThePlayerGone) {
    NewWorld(1000);
    for (GameObject* root : {map->monsterRoot.Get(), map->neutralRoot.Get()}) {
        for (size_t i = root->childCount(); i-- > 0;) {
            root->GetChild(i)->GetComponent<OrganismBase>()->OnRecycle();
        }
    }
    StandAt(200);
    // The free cell on top of the ground, which makes the cell below a surface block the blast can
    // be seen to remove.
    const Cell at{202, Surface(202) + 1};
    GameObject* go = Service<ItemService>()->GetBlock(
        kTntItem, {static_cast<float>(at.first), static_cast<float>(at.second), 0.0f});
    auto* tnt = go->GetComponent<Block_TNT>();
    ASSERT_NE(tnt, nullptr);
    tnt->Init(*Service<ItemService>()->GetItemConfig(kTntItem));
    tnt->Ignite();
    const Cell below{at.first, at.second - 1};
    ASSERT_TRUE(store().Get(below.first, below.second));

    StandAt(-300);
    EXPECT_TRUE(streamer->IsLive(BlockStore::ChunkOf(at.first, at.second)))
        << "the fuse burns where it was lit";
    // Covers the fuse, then the delay before the spent block is recycled, and half a second to
    // spare. delayTime is read before the run starts, while the TNT is still there.
    RunSeconds(tnt->delayTime + Block_TNT::kRecycleDelay + 0.5);
    EXPECT_FALSE(store().Get(at.first, at.second)) << "the TNT is spent";
    EXPECT_FALSE(store().Get(below.first, below.second)) << "the blast broke the ground under it";
    Frames(2);
    // With the creatures sent away and the player at -300, the burning fuse was what held the
    // chunk, so it must be let go after the blast.
    EXPECT_FALSE(streamer->IsLive(BlockStore::ChunkOf(at.first, at.second)));
}

TEST_F(ChunkStreamingTest, ADroppedItemWaitsWhereItIsWhileItsGroundIsAwayAndThenLandsOnIt) {
    NewWorld(1000);
    SendCreaturesAway();
    // An item at rest on the ground, and one still falling when the player leaves.
    const struct {
        int above;
        double settle;
    } cases[] = {{1, 2.0}, {9, 0.3}};
    // One row up with two seconds to settle gives an item at rest; nine rows up with 0.3 seconds
    // gives one still in the air.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        StandAt(200);
        const int x = 204;
        engine::Ref<BaseItem> item = Drop(x, c.above);
        ASSERT_TRUE(item);
        RunSeconds(c.settle);
        const engine::Vector3 lay = item->gameObject()->position();
        const float speed = item->rg2D->velocity().y;
        // Compares two truths, so it checks both cases: the item dropped from nine rows must be
        // falling faster than one unit a second, and the one dropped from a single row must not
        // be.
        EXPECT_EQ(c.above > 1, speed < -1.0f) << "falling: " << speed;

        StandAt(-300);
        const BlockStore::ChunkKey ground = BlockStore::ChunkOf(x, Surface(x));
        ASSERT_FALSE(streamer->IsLive(ground)) << "the ground under the item left the scene";
        // Long enough for an item that was not held to drop well away from where it was, above all
        // the one caught in mid-fall.
        RunSeconds(3.0);
        ASSERT_TRUE(item && item->IsLive()) << "the item left the world";
        EXPECT_TRUE(item->IsHeld());
        EXPECT_NEAR(item->gameObject()->position().x, lay.x, 0.01f);
        EXPECT_NEAR(item->gameObject()->position().y, lay.y, 0.01f);

        StandAt(200);
        EXPECT_TRUE(streamer->IsLive(ground));
        EXPECT_FALSE(item->IsHeld());
        RunSeconds(3.0);
        ASSERT_TRUE(item && item->IsLive());
        // On the ground's top block: half a unit above its centre, and half an item's height.
        EXPECT_NEAR(item->gameObject()->position().x, lay.x, 0.05f);
        EXPECT_NEAR(item->gameObject()->position().y, static_cast<float>(Surface(x)) + 0.75f,
                    0.05f);
        // Both cases use column 204, so the first item is removed before the second is dropped
        // there.
        item->ItemOnDestroy();
    }
}

TEST_F(ChunkStreamingTest, AHundredItemsAcrossTheWorldKeepNoChunkInPlay) {
    NewWorld(1000);
    SendCreaturesAway();
    StandAt(0);
    Frames(3);
    // The baseline is taken with the creatures gone and the chunks settled, so any rise afterwards
    // comes from the items.
    const size_t live = streamer->LiveChunkCount();
    std::vector<engine::Ref<BaseItem>> items;
    for (int i = 0; i < 100; ++i) {
        // Columns -480 to 411, nine apart. That is less than a chunk's width, so no chunk column
        // in between goes without an item.
        const int x = -480 + i * 9;
        items.push_back(Drop(x, 1));
    }
    RunSeconds(2.0);
    EXPECT_EQ(streamer->LiveChunkCount(), live);
    const engine::Rect view = launcher().mainCamera->view();
    size_t held = 0;
    for (const engine::Ref<BaseItem>& item : items) {
        ASSERT_TRUE(item && item->IsLive());
        const engine::Vector3 at = item->gameObject()->position();
        if (at.x > view.x - 1.0f && at.x < view.x + view.width + 1.0f) {
            EXPECT_FALSE(item->IsHeld()) << "an item in sight is held at " << at.x;
        }
        // Items just outside the view may be held or not; only the total is judged, which leaves
        // room for at most nine free ones.
        held += item->IsHeld() ? 1 : 0;
        const int x = static_cast<int>(std::lround(at.x));
        EXPECT_GT(at.y, static_cast<float>(Surface(x))) << "fell through at " << x;
    }
    EXPECT_GT(held, 90u) << "only those near the player have their ground in play";
}

// The light of a wide world is the light of all of its blocks, in the scene or not, and a light
// kept up to date one cell at a time is the light worked out afresh from the same world.
TEST_F(ChunkStreamingTest, TheLightFollowsTheWorldAndAgreesWithAFreshFillAfterEveryChange) {
    NewWorld(1000);
    SendCreaturesAway();
    StandAt(0);
    // A fixed seed repeats the same draws on each run. The cases share the generator, so adding a
    // draw to one changes the cells picked by those after it.
    std::mt19937 random(21);
    // A cell near the player, from the sky above the ground down into the rock.
    auto nearby = [&] {
        // Up to 12 columns either side of the player, and from 8 rows below the ground to 4 above:
        // with the ground at 10, rows 2 to 14. Surface is asked anew each time, so the range
        // follows what earlier changes dug or built.
        const int x = std::uniform_int_distribution<int>(-12, 12)(random) +
                      static_cast<int>(std::lround(player->gameObject()->position().x));
        const int y = Surface(x) + std::uniform_int_distribution<int>(-8, 4)(random);
        return Cell{x, y};
    };
    auto breakAt = [&](Cell at) {
        const std::map<Cell, BaseBlock*> scene = SceneBlocks();
        // Does nothing where the scene has no block, so callers may pass a cell of open air.
        if (auto found = scene.find(at); found != scene.end()) {
            found->second->BlockOnDestroy(false);
        }
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in this order on one world and each starts from what the last one left behind.
    const Case cases[] = {
        {"walking far off and back, which only streams chunks",
         [&] {
             StandAt(300);
             StandAt(-200);
             StandAt(0);
         }},
        {"blocks broken and placed at random",
         [&] {
             for (int i = 0; i < 40; ++i) {
                 Cell at = nearby();
                 if (store().Get(at.first, at.second)) {
                     breakAt(at);
                 } else {
                     Place(kStoneItem, at);
                 }
                 // A frame after each change makes the light take them in one by one; the case
                 // with 120 tries runs none in between, so its changes arrive together.
                 Frames(1);
             }
         }},
        {"torches dug into the rock, then some taken out again",
         [&] {
             std::vector<Cell> torches;
             for (int i = 0; i < 12; ++i) {
                 Cell at = nearby();
                 breakAt(at);
                 Place(kTorchItem, at);
                 torches.push_back(at);
                 Frames(1);
             }
             // Takes out every second torch, so light has to be withdrawn while neighbouring
             // torches still shine. A cell drawn twice is harmless: the later break finds nothing
             // or removes the torch that replaced the first.
             for (size_t i = 0; i < torches.size(); i += 2) {
                 breakAt(torches[i]);
                 Frames(1);
             }
         }},
        {"a whole chunk's worth of changes in one frame",
         [&] {
             for (int i = 0; i < 120; ++i) {
                 Cell at = nearby();
                 if (!store().Get(at.first, at.second)) {
                     // Every seventh try is a torch, 18 of the 120 at most, since occupied cells
                     // are passed over.
                     Place(i % 7 == 0 ? kTorchItem : kStoneItem, at);
                 }
             }
         }},
        {"night falling and the next morning",
         [&] {
             Manager<BackGroupManager>()->SetTime(22.0f);
             // Lets the night take effect before the morning is set; without these frames only the
             // last time would be seen.
             Frames(2);
             Manager<BackGroupManager>()->SetTime(7.0f);
         }},
    };
    LightOverlay* light = Light();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Frames(2);
        const LightMap& live = light->lightMap();
        ASSERT_GT(live.width(), 1000) << "the light spans the world, not the chunks in play";
        // Rebuilds a copy and leaves the running map as it is, so an error in the step-by-step
        // updates is not wiped out before the next case.
        LightMap fresh = live;
        fresh.Rebuild();
        for (int x = live.minX(); x < live.minX() + live.width(); ++x) {
            for (int y = live.minY(); y < live.minY() + live.height(); ++y) {
                // Checked against the store first: the fresh map began as a copy, so a wrong cell
                // could sit in both and their sky and block light would still agree.
                ASSERT_EQ(live.CellAt(x, y), Expected(*light, {x, y})) << "cell " << x << "," << y;
                ASSERT_EQ(live.SkyAt(x, y), fresh.SkyAt(x, y)) << "sky at " << x << "," << y;
                ASSERT_EQ(live.BlockAt(x, y), fresh.BlockAt(x, y)) << "block at " << x << "," << y;
            }
        }
    }
}
