// A dropped item lying in the world: a pooled object that shows its item's block sprite, pops up
// where it is made, falls, and waits to be picked up. It leaves the world (back to its pool) when
// picked up, caught in a blast, or once it has fallen below the bottom of the map.
//
// Invariant: `comp` holds the fall-out check exactly while the item is live (between Init and
// ItemOnDestroy or its destruction); an idle item is kinematic and still, and so is a held one.
#pragma once

#include <memory>

#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/rx/Subject.hpp"
#include "game/core/PoolObject.hpp"
#include "game/data/ItemConfig.hpp"

class ItemService;
class PoolManager;

class BaseItem : public PoolObject {
  public:
    int itemID = 0;
    float popupPower = 1.0f;
    std::unique_ptr<engine::CompositeDisposable> comp;
    engine::Ref<engine::Rigidbody2D> rg2D;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    ItemConfig itemConfig;
    ItemService* itemService = nullptr;
    engine::Ref<PoolManager> poolManager;

    ~BaseItem() override;

    void Init(const ItemConfig& config);
    virtual void ItemOnInit(const ItemConfig& config);
    virtual void ItemOnDestroy();

    // Every item that comes into the world (a drop, a structure's loot), as it is initialised.
    static engine::Subject<engine::Ref<BaseItem>>& Dropped();

    bool IsLive() const { return comp != nullptr; }
    // While the ground around a live item is out of the scene it is held where it is, its motion
    // kept, and let go with that motion once the ground is back: it cannot fall through.
    void Hold();
    void LetGo();
    bool IsHeld() const { return held_; }

    bool IsGold() const { return itemConfig.ID == kGoldID; }
    int GetItemID() const { return itemConfig.ID; }

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    static constexpr int kGoldID = 401;
    // Below this height an item has left the world for good.
    static constexpr float kFallOutY = -50.0f;

  private:
    void DisposeComp();

    bool held_ = false;
    engine::Vector2 heldVelocity_;
};
