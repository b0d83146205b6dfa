#include "game/world/Block_TNT.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/tween/Tween.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/world/BaseItem.hpp"

namespace {

constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

bool InMask(int mask, int layer) {
    return (static_cast<unsigned>(mask) & (1u << layer)) != 0;
}

}  // namespace

Block_TNT::~Block_TNT() {
    StopAll();
}

void Block_TNT::OnDestroy() {
    StopAll();
}

void Block_TNT::StopAll() {
    delayBurstDisposable.Dispose();
    delayRecycleDisposable.Dispose();
    flashTween.Kill();
}

void Block_TNT::Fields(engine::FieldVisitor& v) {
    BaseBlock::Fields(v);
    v.Field("startToIgnite", startToIgnite);
    v.Field("damagePower", damagePower);
    v.Field("repelPower", repelPower);
    v.Field("delayTime", delayTime);
    v.Field("burstRadius", burstRadius);
    v.LayerMaskField("TNTLayer", TNTLayer);
    v.LayerMaskField("burstLayer", burstLayer);
    v.Field("burstEffect", burstEffect);
    v.Field("holdRedDuraction", holdRedDuraction);
}

void Block_TNT::SetSpriteColor(engine::Color color) {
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
    SetSpriteColor(kWhite);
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
    holdRedTime = 0.0f;
    flashingInterval = kFirstFlashInterval;
    flashingTime = 0.0f;
    totalDelayTime = 0.0f;
    flashTween.Kill();
    flashTween = engine::Engine::Current()
                     .tweens()
                     .To(flashingInterval, kLastFlashInterval, delayTime,
                         [this](float value) { flashingInterval = value; })
                     .SetTarget(gameObject());
    delayBurstDisposable.Dispose();
    delayBurstDisposable = engine::EveryUpdate([this] { Fuse(); });
}

void Block_TNT::Fuse() {
    float dt = engine::Time::deltaTime();
    flashingTime += dt;
    if (flashingTime >= flashingInterval) {
        SetSpriteColor(kRed);
        holdRedTime += dt;
        if (holdRedTime >= holdRedDuraction) {
            holdRedTime = 0.0f;
            flashingTime = 0.0f;
        }
    } else {
        SetSpriteColor(kWhite);
    }
    totalDelayTime += dt;
    if (totalDelayTime >= delayTime) {
        TNTBurst();
        delayBurstDisposable.Dispose();
    }
}

void Block_TNT::TNTBurst() {
    engine::Vector3 at = gameObject()->position();
    std::vector<engine::Collider2D*> found = engine::Physics2D::OverlapCircleAll(
        {at.x, at.y}, burstRadius, static_cast<uint32_t>(burstLayer));
    // Breaking and hurting move objects around, so hold what was found by reference.
    std::vector<engine::Ref<engine::GameObject>> hit;
    for (engine::Collider2D* collider : found) {
        if (collider && collider->gameObject() != gameObject()) {
            hit.emplace_back(collider->gameObject());
        }
    }
    for (engine::Ref<engine::GameObject>& ref : hit) {
        engine::GameObject* object = ref.Get();
        if (!object) {
            continue;
        }
        if (InMask(TNTLayer, object->layer())) {
            if (Block_TNT* other = object->GetComponent<Block_TNT>()) {
                other->Ignite();
            }
        } else if (OrganismBase* creature = object->GetComponent<OrganismBase>()) {
            creature->OnDamage(damagePower, at, repelPower);
        } else if (BaseBlock* block = object->GetComponent<BaseBlock>()) {
            block->BlockOnDestroy(true);
        } else if (BaseItem* item = object->GetComponent<BaseItem>()) {
            item->ItemOnDestroy();
        }
    }
    ShowSprite(false);
    if (engine::ParticleSystem* effect = burstEffect.Get()) {
        effect->Play();
    }
    delayRecycleDisposable.Dispose();
    delayRecycleDisposable = engine::Timer(kRecycleDelay, [this] {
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
