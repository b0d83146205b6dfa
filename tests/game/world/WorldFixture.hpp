// The real game started headless with a world root in place of the map manager's: blocks are
// taken from their pools and initialised with their item rows, drops land under the root, and
// creatures that only record the hits they take can be set among them.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.hpp"
#include "game/core/PoolManager.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/BaseBlock.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/MapManager.hpp"
#include "support/GameFixture.hpp"

struct Hit {
    float value;
    engine::Vector3 from;
    float repel;
    // Game time of the hit.
    double time = 0.0;
};

class HitRecorder : public OrganismBase {
  public:
    std::vector<Hit> hits;
    void OnDamage(float value, engine::Vector3 worldPos, float repel) override {
        hits.push_back({value, worldPos, repel, engine::Engine::Current().time()});
    }
};

class CountingMapManager : public MapManager {
  public:
    int checks = 0;
    void CheckGameFinished() override { ++checks; }
};

class WorldFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::ComponentRegistry::Instance().Register<HitRecorder>("HitRecorder");
        StartWorld();
    }

    // Starts the game (again, after StopGame: a process restart) with fresh world roots.
    void StartWorld() {
        StartGame();
        items = Service<ItemService>();
        pools = Manager<PoolManager>();
        world = scene().CreateGameObject("Map");
        items->mapRoot = world;
        MapManager* map = Manager<MapManager>();
        map->mapRoot = world;
        map->monsterRoot = scene().CreateGameObject("Monsters");
        map->neutralRoot = scene().CreateGameObject("Neutrals");
    }

    const ItemConfig& Row(int id) {
        const ItemConfig* config = items->GetItemConfig(id);
        EXPECT_NE(config, nullptr) << id;
        return *config;
    }
    // A block of item `id` from its pool at (x, y), live.
    template <class T = BaseBlock>
    T* Place(int id, float x, float y, bool checkOverlapping = false) {
        engine::GameObject* go = items->GetBlock(id);
        EXPECT_NE(go, nullptr);
        go->SetPosition({x, y, 0});
        T* block = go->GetComponent<T>();
        EXPECT_NE(block, nullptr) << id;
        block->checkOverlapping = checkOverlapping;
        block->Init(Row(id));
        return block;
    }
    void Floor(int from, int to, float y = 0.0f, int id = 11) {
        for (int x = from; x <= to; ++x) {
            Place(id, static_cast<float>(x), y);
        }
    }
    BaseItem* Drop(int id, engine::Vector3 at) {
        items->SpawnDropItem(Row(id), at);
        return world->GetChild(world->childCount() - 1)->GetComponent<BaseItem>();
    }
    // The ids of the dropped items lying in the world, in the order they were made.
    std::vector<int> DroppedIDs() const {
        std::vector<int> ids;
        for (engine::GameObject* child : world->children()) {
            if (BaseItem* item = child->GetComponent<BaseItem>()) {
                ids.push_back(item->GetItemID());
            }
        }
        return ids;
    }
    bool InPool(const engine::GameObject* go, ePoolType type) const {
        return go->parent() && go->parent()->name() == std::string(ToString(type)) + "_PoolRoot";
    }
    HitRecorder* Creature(engine::Vector3 at, const std::string& name = "Shambler") {
        const engine::Json* doc = eng->templates().Document("templates/creatures/Shambler.json");
        EXPECT_NE(doc, nullptr);
        engine::Json copy = *doc;
        copy["components"][0]["type"] = "HitRecorder";
        copy["name"] = name;
        engine::GameObject* go = scene().InstantiateDocument(copy, world);
        go->SetPosition(at);
        HitRecorder* creature = go->GetComponent<HitRecorder>();
        creature->Init();
        return creature;
    }

    ItemService* items = nullptr;
    PoolManager* pools = nullptr;
    engine::GameObject* world = nullptr;
};
