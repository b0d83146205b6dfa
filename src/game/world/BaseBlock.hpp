// One unit block of the world: a pooled object whose look and solidity come from its item's
// configuration row. Breaking it drops its item's loot (or the item itself) and returns it to
// its pool; `active` guards against breaking it twice. Templates with `checkOverlapping` clear
// the destroyable blocks already in their cell when they are initialised.
//
// Invariants: `active` is true exactly between Init and a successful BlockOnDestroy; the cached
// renderer, collider and service references are fetched on the first Init and reused.
#pragma once

#include "engine/physics/Collider2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/rx/Subject.hpp"
#include "game/core/PoolObject.hpp"
#include "game/data/ItemConfig.hpp"

class ItemService;
class MapManager;
class PoolManager;

// A block came to life in its cell (`placed`) or left it; drawing that follows the world's
// shape (the light) listens instead of walking the world every frame.
struct BlockChange {
    engine::Vector3 position;
    ItemConfig config;
    bool placed = false;
};

class BaseBlock : public PoolObject {
  public:
    bool checkOverlapping = false;
    bool active = false;
    int itemID = 0;
    // Kept on the block for the editor; breaking uses the item service's drop tables.
    DropConfigRoot dropData;
    engine::Ref<engine::Collider2D> blockCollider;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    ItemConfig itemConfig;
    ItemService* itemService = nullptr;
    engine::Ref<PoolManager> poolManager;
    engine::Ref<MapManager> mapManager;

    virtual void Init(const ItemConfig& config);
    virtual void BlockOnUpdate(const ItemConfig& config);
    virtual bool BlockOnDestroy(bool dropItem);
    void CheckOverlapping();
    // Every block's changes, in the order they happen.
    static engine::Subject<BlockChange>& Changes();

    void Fields(engine::FieldVisitor& v) override;

    // Side of the square a block searches for blocks sharing its cell: less than one unit, so
    // the neighbours it touches are not taken for overlaps.
    static constexpr float kOverlapBoxSize = 0.8f;
};
