/*
 * Carries a dropped item from its pop into the air to its return to the pool. Init starts a check,
 * once a second, for items that fell out of the world, launches the body and announces the item;
 * ItemOnDestroy ends the check, stops the body and recycles the object. In between, Hold and LetGo
 * freeze and release the body.
 */
#include "game/world/BaseItem.hpp"

#include "engine/Engine.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/PoolManager.hpp"
#include "game/data/ItemService.hpp"

BaseItem::~BaseItem() {
    DisposeComp();
}

engine::Subject<engine::Ref<BaseItem>>& BaseItem::Dropped() {
    static engine::Subject<engine::Ref<BaseItem>> dropped;
    return dropped;
}

void BaseItem::Fields(engine::FieldVisitor& v) {
    PoolObject::Fields(v);
    v.Field("itemID", itemID);
    v.Field("popupPower", popupPower);
}

void BaseItem::OnDestroy() {
    DisposeComp();
}

void BaseItem::DisposeComp() {
    // Resetting the pointer lets OnDestroy, ItemOnDestroy and the destructor all call this, in
    // whatever order.
    if (comp) {
        comp->Dispose();
        comp.reset();
    }
}

void BaseItem::Init(const ItemConfig& config) {
    if (!spriteRenderer) {
        if (engine::GameObject* sprite = gameObject()->Find("Sprite")) {
            spriteRenderer = sprite->GetComponent<engine::SpriteRenderer>();
        }
        rg2D = gameObject()->GetComponent<engine::Rigidbody2D>();
    }
    // Ends a check left from an earlier Init, so that just one runs per item.
    DisposeComp();
    comp = std::make_unique<engine::CompositeDisposable>();
    comp->Add(engine::Interval(1.0f, [this] {
        if (gameObject()->position().y < kFallOutY) {
            ItemOnDestroy();
        }
    }));
    held_ = false;
    ItemOnInit(config);
    Dropped().OnNext(this);
}

void BaseItem::ItemOnInit(const ItemConfig& config) {
    if (!itemService) {
        itemService = GameLanuncher::Ins()->GetService<ItemService>();
    }
    if (engine::Rigidbody2D* body = rg2D.Get()) {
        // ItemOnDestroy leaves the body kinematic, so a reused item must be made dynamic again
        // before its launch.
        body->SetBodyType(engine::RigidbodyType2D::Dynamic);
        body->SetVelocity({0.0f, popupPower});
        body->AddForce({0.0f, popupPower});
    }
    itemConfig = config;
    if (engine::SpriteRenderer* sprite = spriteRenderer.Get(); sprite && itemService) {
        sprite->SetSprite(itemService->GetBlockSprite(config.BlockSpriteIndex));
    }
}

void BaseItem::Hold() {
    engine::Rigidbody2D* body = rg2D.Get();
    // A second Hold is ignored, as it would overwrite the saved velocity with the zero of the
    // stopped body.
    if (held_ || !IsLive() || !body) {
        return;
    }
    held_ = true;
    heldVelocity_ = body->velocity();
    // A kinematic body keeps its velocity: it is stopped as well.
    body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    body->SetVelocity({0.0f, 0.0f});
}

void BaseItem::LetGo() {
    engine::Rigidbody2D* body = rg2D.Get();
    if (!held_ || !body) {
        return;
    }
    held_ = false;
    body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    // An item caught falling at -3 goes on falling at -3.
    body->SetVelocity(heldVelocity_);
}

void BaseItem::ItemOnDestroy() {
    DisposeComp();
    // Keeps a late LetGo from setting the pooled body moving again.
    held_ = false;
    if (engine::Rigidbody2D* body = rg2D.Get()) {
        body->SetVelocity({0.0f, 0.0f});
        body->SetBodyType(engine::RigidbodyType2D::Kinematic);
    }
    if (!poolManager) {
        poolManager = GameLanuncher::Ins()->GetManager<PoolManager>();
    }
    if (PoolManager* pools = poolManager.Get()) {
        pools->Recycle(gameObject());
    }
}
