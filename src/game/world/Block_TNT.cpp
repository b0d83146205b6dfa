/*
 * Adds a fuse to an ordinary block: Ignite starts the shared BurstFuse clocks, which call back
 * TNTBurst; that blasts, hides the sprite and sets a timer that recycles the block through
 * BlockOnDestroy. `isIgnite` ties the steps together, turning away a second lighting and any
 * breaking until the timer clears it.
 */
#include "game/world/Block_TNT.hpp"

#include "engine/Engine.hpp"

Block_TNT::~Block_TNT() {
    StopAll();
}

void Block_TNT::OnDestroy() {
    StopAll();
}

void Block_TNT::StopAll() {
    StopFuse();
    delayRecycleDisposable.Dispose();
}

void Block_TNT::Fields(engine::FieldVisitor& v) {
    BaseBlock::Fields(v);
    v.Field("startToIgnite", startToIgnite);
    v.Field("damagePower", damagePower);
    v.Field("repelPower", repelPower);
    FuseFields(v);
}

void Block_TNT::SetFlashColor(engine::Color color) {
    if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) {
        sprite->color = color;
    }
}

void Block_TNT::ShowSprite(bool show) {
    if (engine::GameObject* sprite = gameObject()->Find("Sprite")) {
        sprite->SetActive(show);
    }
}

void Block_TNT::Init(const ItemConfig& config) {
    BaseBlock::Init(config);
    // A reused block may still be red and hidden from its last blast.
    SetFlashColor(kWhite);
    ShowSprite(true);
    isIgnite = false;
    if (startToIgnite) {
        Ignite();
    }
}

void Block_TNT::Ignite() {
    if (isIgnite) {
        return;
    }
    isIgnite = true;
    LightFuse(gameObject());
}

void Block_TNT::TNTBurst() {
    Blast(gameObject(), damagePower, repelPower);
    ShowSprite(false);
    delayRecycleDisposable.Dispose();
    delayRecycleDisposable = engine::Timer(kRecycleDelay, [this] {
        // Cleared first, or BlockOnDestroy would refuse and the block would stay in the world.
        isIgnite = false;
        BlockOnDestroy(false);
        delayRecycleDisposable.Dispose();
    });
}

bool Block_TNT::BlockOnDestroy(bool dropItem) {
    if (isIgnite) {
        return false;
    }
    BaseBlock::BlockOnDestroy(dropItem);
    return true;
}
