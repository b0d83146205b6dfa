// The real game started headless, with creatures copied from their templates onto a floor of
// unit blocks. A scripted creature (the template with a stand-in for the behaviour classes)
// wants whatever the test sets and takes one movement step per physics step.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/BoxCollider2D.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/Layers.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "support/GameFixture.hpp"

class ScriptedCreature : public OrganismBase {
  public:
    bool isAI = false;
    engine::Vector3 wish{};
    engine::Vector2 input{};
    int attacks = 0;
    int updates = 0;
    // Wander by itself each frame, as the neutral creature does.
    bool wander = false;
    // Velocity right after the last movement step, before physics moved the body.
    std::vector<engine::Vector2> stepVelocities;
    // The body's velocity as physics left it, read just before each movement step.
    std::vector<engine::Vector2> arrivalVelocities;

    void OnFixedUpdate() override {
        if (isDead) {
            return;
        }
        desiredVelocity = wish;
        inputDirction = input;
        arrivalVelocities.push_back(body->velocity());
        RigidbodyMove(isAI);
        stepVelocities.push_back(velocity);
    }
    void OnUpdate() override {
        OrganismBase::OnUpdate();
        ++updates;
        if (wander) {
            RandomMove(input);
            wish = {input.x * maxWalkSpped, 0, 0};
        }
    }
    void Attack(float) override { ++attacks; }
};

class CreatureFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::ComponentRegistry::Instance().Register<ScriptedCreature>("ScriptedCreature");
        StartGame();
    }

    engine::GameObject* Block(float x, float y, bool trigger = false) {
        engine::GameObject* go = scene().CreateGameObject("Block");
        go->SetLayer(engine::Layers::NameToLayer("Ground"));
        go->SetPosition({x, y, 0});
        go->AddComponent<engine::BoxCollider2D>()->SetIsTrigger(trigger);
        return go;
    }
    // Blocks from column `from` to `to` (inclusive) with their tops at y 0.5.
    void Floor(int from, int to) {
        for (int x = from; x <= to; ++x) {
            Block(static_cast<float>(x), 0);
        }
    }

    engine::Json CreatureDocument(const std::string& kind, const std::string& type) {
        const engine::Json* doc =
            eng->templates().Document("templates/creatures/" + kind + ".json");
        EXPECT_NE(doc, nullptr);
        engine::Json copy = doc ? *doc : engine::Json::object();
        copy["components"][0]["type"] = type;
        return copy;
    }
    template <class T = ScriptedCreature>
    T* Spawn(engine::Vector3 at, const std::string& kind = "Shambler",
             const std::string& type = "ScriptedCreature") {
        engine::GameObject* go = scene().InstantiateDocument(CreatureDocument(kind, type));
        go->SetPosition(at);
        T* creature = go->GetComponent<T>();
        creature->Init();
        return creature;
    }

    // Runs frames until `creature` has taken `n` more movement steps.
    void Steps(ScriptedCreature* creature, int n) {
        size_t target = creature->stepVelocities.size() + static_cast<size_t>(n);
        while (creature->stepVelocities.size() < target) {
            Frames(1);
        }
    }
    // Lets a creature settle on the floor, standing still.
    void Settle(ScriptedCreature* creature) {
        Steps(creature, 40);
        ASSERT_TRUE(creature->onGround || !creature->stepVelocities.empty());
    }
};
