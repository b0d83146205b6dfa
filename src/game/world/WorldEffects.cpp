/*
 * Throws one-off particle bursts for broken blocks and picked-up items. Both public calls pick a
 * fixed look and a key and hand them to Burst, which fetches the key's particle system, overwrites
 * its settings, moves it and plays it. The systems are children of one shared scene object and are
 * reused by later bursts with the same key.
 */
#include "game/world/WorldEffects.hpp"

#include "engine/Engine.hpp"
#include "engine/effects/ParticleSystem.hpp"

namespace {

constexpr engine::Color kOpaque{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kGoldSpark{1.0f, 0.85f, 0.3f, 1.0f};
constexpr engine::Color kItemSpark{1.0f, 1.0f, 1.0f, 0.9f};

}  // namespace

engine::ParticleSystem* WorldEffects::SystemFor(const std::string& key) {
    engine::Scene& scene = engine::Engine::Current().scene();
    // Goes null with its scene, so the next run makes its own.
    static engine::Ref<engine::GameObject> held;
    // The root is looked up by name before one is made, so a scene that already has it does not
    // get a second.
    if (!held) {
        engine::GameObject* found = scene.Find(kRootName);
        held = found ? found : scene.CreateGameObject(kRootName);
    }
    engine::GameObject* root = held.Get();
    // The key doubles as the name of the child object, so this lookup is the whole cache.
    if (engine::GameObject* found = root->Find(key)) {
        return found->GetComponent<engine::ParticleSystem>();
    }
    engine::GameObject* holder = scene.CreateGameObject(key, root);
    auto* system = holder->AddComponent<engine::ParticleSystem>();
    system->sortingLayerName = "Effect";
    return system;
}

// How one kind of burst looks and moves.
struct BurstLook {
    int count;
    float lifetime;
    float minSpeed;
    float maxSpeed;
    float spread;
    float gravity;
    float startSize;
    float endSize;
    engine::Color startColor;
    engine::Color endColor;
};

// Writes every field of the look each time, so nothing from an earlier burst stays behind; Play
// comes last because the settings and position must be in place when the burst starts.
void WorldEffects::Burst(const std::string& key, const std::string& sprite, const BurstLook& look,
                         engine::Vector3 at) {
    engine::ParticleSystem* system = SystemFor(key);
    system->sprite = sprite;
    system->burstCount = look.count;
    system->lifetime = look.lifetime;
    system->minSpeed = look.minSpeed;
    system->maxSpeed = look.maxSpeed;
    system->angle = 90.0f;
    system->spread = look.spread;
    system->gravity = look.gravity;
    system->startSize = look.startSize;
    system->endSize = look.endSize;
    system->startColor = look.startColor;
    system->endColor = look.endColor;
    system->gameObject()->SetPosition(at);
    system->Play();
}

void WorldEffects::BlockPieces(const std::string& sprite, engine::Vector3 at) {
    // Without a picture nothing is thrown and no system is made.
    if (sprite.empty()) {
        return;
    }
    static constexpr BurstLook kPieces{8,     0.55f, 2.0f,  4.5f,    200.0f,
                                       18.0f, 0.4f,  0.15f, kOpaque, {0.8f, 0.8f, 0.8f, 0.0f}};
    Burst("Pieces_" + sprite, sprite, kPieces, at);
}

void WorldEffects::PickUpPop(engine::Vector3 at, bool gold) {
    // The two looks differ only in colour. Each end colour repeats the red, green and blue of its
    // start with alpha 0, so the sparks fade without changing hue.
    static constexpr BurstLook kItemPop{6,    0.35f, 1.5f,  3.0f,       360.0f,
                                        0.0f, 0.25f, 0.05f, kItemSpark, {1.0f, 1.0f, 1.0f, 0.0f}};
    static constexpr BurstLook kGoldPop{6,    0.35f, 1.5f,  3.0f,       360.0f,
                                        0.0f, 0.25f, 0.05f, kGoldSpark, {1.0f, 0.85f, 0.3f, 0.0f}};
    // Both pops share one sprite but have separate keys, so a gold pop does not recolour the
    // system of an item pop.
    Burst(gold ? "Pop_Gold" : "Pop_Item", "Effect_Spark", gold ? kGoldPop : kItemPop,
          at + engine::Vector3{0.0f, 0.5f, 0.0f});
}
