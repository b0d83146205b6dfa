// The real game started headless with world roots (WorldFixture), a player under the player
// manager that records every hit it takes, and hostile and neutral creatures taken from their
// pools as the map manager takes them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/Player.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/world/WorldFixture.hpp"

struct PlayerHit {
    float value;
    engine::Vector3 from;
    float repel;
    double time;
};

class RecordingPlayer : public Player {
  public:
    std::vector<PlayerHit> hits;
    void OnDamage(float value, engine::Vector3 worldPos, float repel) override {
        hits.push_back({value, worldPos, repel, engine::Engine::Current().time()});
        Player::OnDamage(value, worldPos, repel);
    }
};

class EnemyFixture : public WorldFixture {
  protected:
    void SetUp() override {
        engine::ComponentRegistry::Instance().Register<RecordingPlayer>("RecordingPlayer");
        WorldFixture::SetUp();
        map = Manager<MapManager>();
        // The scene's own player gives way to one that records its hits, or to none at all.
        PlayerManager* manager = Manager<PlayerManager>();
        engine::Destroy(manager->gameObject()->Find("Player"));
        manager->player = nullptr;
    }

    // The one player: a creature body named "Player" on the player layer, found by the manager.
    RecordingPlayer* MakePlayer(engine::Vector3 at) {
        PlayerManager* manager = Manager<PlayerManager>();
        const engine::Json* doc = eng->templates().Document("templates/creatures/Shambler.json");
        EXPECT_NE(doc, nullptr);
        engine::Json copy = *doc;
        copy["name"] = "Player";
        copy["layer"] = "Player";
        copy["components"][0] = {{"type", "RecordingPlayer"}};
        engine::GameObject* go = scene().InstantiateDocument(copy, manager->gameObject());
        go->SetPosition(at);
        manager->Init();
        auto* player = go->GetComponent<RecordingPlayer>();
        EXPECT_EQ(manager->GetPlayer(), player);
        player->Init();
        return player;
    }

    // A creature from its pool under the root of its kind, placed and initialised.
    template <class T>
    T* FromPool(ePoolType type, engine::Vector3 at) {
        engine::GameObject* root =
            type == ePoolType::Neutral_0 ? map->neutralRoot.Get() : map->monsterRoot.Get();
        engine::GameObject* go = pools->Get(type, root, at);
        EXPECT_NE(go, nullptr);
        T* creature = go->GetComponent<T>();
        EXPECT_NE(creature, nullptr) << ToString(type);
        creature->Init();
        return creature;
    }

    // Gives `creature` a drop table whose one row nearly always comes up.
    template <class T>
    void SureDrop(T* creature, int id, int count = 1) {
        creature->dropItems = {{id, 1000000, count}};
        creature->Init();
    }

    // Frames until `done` holds or `seconds` of game time have passed; whether it held.
    template <class F>
    bool RunUntil(F done, double seconds) {
        double end = eng->time() + seconds;
        while (!done()) {
            if (eng->time() >= end) {
                return false;
            }
            Frames(1);
        }
        return true;
    }

    static float Speed(OrganismBase* c) { return std::fabs(c->body->velocity().x); }
    static std::string State(OrganismBase* c) { return c->roleAnimator->currentStateName(); }

    MapManager* map = nullptr;
};
