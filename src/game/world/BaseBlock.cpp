/*
 * Takes a block from its placement in a cell to its return to the pool. Init caches what it needs,
 * applies the configuration row, announces the block and then breaks those it overlaps;
 * BlockOnDestroy announces the removal, drops the loot and recycles the object. Both announcements
 * go through one static subject shared by all blocks.
 */
#include "game/world/BaseBlock.hpp"

#include "engine/physics/Physics2D.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameSound.hpp"
#include "game/core/PoolManager.hpp"
#include "game/data/ItemService.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/WorldEffects.hpp"

void BaseBlock::Fields(engine::FieldVisitor& v) {
    PoolObject::Fields(v);
    v.Field("checkOverlapping", checkOverlapping);
    v.Field("itemID", itemID);
}

void BaseBlock::Init(const ItemConfig& config) {
    if (active) {
        // Made again in place: it leaves as what it was and comes back as what it is now.
        Changes().OnNext({gameObject()->position(), itemConfig, false});
    }
    active = true;
    if (!spriteRenderer) {
        if (engine::GameObject* sprite = gameObject()->Find("Sprite")) {
            spriteRenderer = sprite->GetComponent<engine::SpriteRenderer>();
        }
        blockCollider = gameObject()->GetComponent<engine::Collider2D>();
    }
    GameLanuncher* launcher = GameLanuncher::Ins();
    if (!itemService && launcher) {
        itemService = launcher->GetService<ItemService>();
    }
    if (!poolManager && launcher) {
        poolManager = launcher->GetManager<PoolManager>();
    }
    if (!mapManager && launcher) {
        mapManager = launcher->GetManager<MapManager>();
    }
    BlockOnUpdate(config);
    // Sent after BlockOnUpdate so that listeners get the new configuration, and before the
    // removals that CheckOverlapping may cause.
    Changes().OnNext({gameObject()->position(), itemConfig, true});
    CheckOverlapping();
}

engine::Subject<BlockChange>& BaseBlock::Changes() {
    // Built on first use, so subscribers do not depend on the order in which static objects are
    // initialised.
    static engine::Subject<BlockChange> changes;
    return changes;
}

void BaseBlock::BlockOnUpdate(const ItemConfig& config) {
    itemConfig = config;
    itemID = config.ID;
    if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) {
        sprite->SetSprite(itemService ? itemService->GetBlockSprite(config.BlockSpriteIndex)
                                      : std::string());
    }
    if (engine::Collider2D* collider = blockCollider.Get()) {
        // A block that is not solid keeps its collider as a trigger instead of losing it.
        collider->SetIsTrigger(config.IsCollider == 0);
    }
}

void BaseBlock::CheckOverlapping() {
    if (!checkOverlapping) {
        return;
    }
    engine::Vector3 at = gameObject()->position();
    // The box reaches 0.4 from the centre, while a neighbouring unit block begins at 0.5.
    std::vector<engine::Collider2D*> found =
        engine::Physics2D::OverlapBoxAll({at.x, at.y}, {kOverlapBoxSize, kOverlapBoxSize}, 0.0f);
    // Breaking a block moves it to its pool, so hold the others by reference while we go.
    std::vector<engine::Ref<BaseBlock>> others;
    for (engine::Collider2D* collider : found) {
        engine::GameObject* object = collider ? collider->gameObject() : nullptr;
        // The search finds this block's own collider too; without this test it would break itself.
        if (!object || object == gameObject()) {
            continue;
        }
        if (BaseBlock* other = object->GetComponent<BaseBlock>()) {
            others.emplace_back(other);
        }
    }
    for (engine::Ref<BaseBlock>& other : others) {
        if (BaseBlock* block = other.Get()) {
            // No loot, sound or pieces for a block that is merely replaced. One with `CanDestroy`
            // 0 refuses and stays.
            block->BlockOnDestroy(false);
        }
    }
}

bool BaseBlock::BlockOnDestroy(bool dropItem) {
    // Cleared even if the break is refused below, so this object clears no cell at its next Init
    // unless the flag is set again.
    checkOverlapping = false;
    if (!active || itemConfig.CanDestroy == 0) {
        return false;
    }
    // Lowered before the announcement, so a listener that tries to break this block again is
    // turned away by the test above.
    active = false;
    engine::Vector3 at = gameObject()->position();
    Changes().OnNext({at, itemConfig, false});
    if (dropItem) {
        GameSound::PlayAt(GameSound::BreakSoundOf(itemID), at);
        if (engine::SpriteRenderer* sprite = spriteRenderer.Get()) {
            WorldEffects::BlockPieces(sprite->sprite, at);
        }
    }
    if (dropItem && itemService && !itemService->DropItem(itemID, at)) {
        // No drop table: the block gives back the item it stands for.
        itemService->SpawnDropItem(itemConfig, at);
    }
    if (PoolManager* pools = poolManager.Get()) {
        // Comes last because the steps above still use the block's sprite and configuration.
        pools->Recycle(gameObject());
    }
    return true;
}
