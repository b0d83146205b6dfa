/*
 * Runs a countdown with a flashing sprite and, separately, deals the damage of a blast. LightFuse
 * zeroes the clocks and starts two things side by side: a tween that shrinks `flashingInterval`,
 * and an update subscription that calls Fuse. Fuse picks the colour through SetFlashColor and,
 * once `delayTime` has passed, calls TNTBurst, from which the owner can call Blast.
 */
#include "game/world/BurstFuse.hpp"

#include <vector>

#include "engine/Engine.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/scene/Layers.hpp"
#include "game/core/GameSound.hpp"
#include "game/creatures/OrganismBase.hpp"
#include "game/world/BaseItem.hpp"
#include "game/world/Block_TNT.hpp"
#include "game/world/ScreenShake.hpp"

BurstFuse::~BurstFuse() {
    StopFuse();
}

void BurstFuse::FuseFields(engine::FieldVisitor& v) {
    v.Field("delayTime", delayTime);
    v.Field("burstRadius", burstRadius);
    v.LayerMaskField("TNTLayer", TNTLayer);
    v.LayerMaskField("burstLayer", burstLayer);
    v.Field("burstEffect", burstEffect);
    v.Field("holdRedDuraction", holdRedDuraction);
}

void BurstFuse::LightFuse(engine::GameObject* owner) {
    holdRedTime = 0.0f;
    flashingInterval = kFirstFlashInterval;
    flashingTime = 0.0f;
    totalDelayTime = 0.0f;
    // The old tween and subscription end before new ones start; two of either would fight over the
    // same clocks.
    flashTween.Kill();
    flashTween = engine::Engine::Current()
                     .tweens()
                     .To(flashingInterval, kLastFlashInterval, delayTime,
                         [this](float value) { flashingInterval = value; })
                     .SetTarget(owner);
    delayBurstDisposable.Dispose();
    delayBurstDisposable = engine::EveryUpdate([this] { Fuse(); });
    GameSound::PlayAt("fuse", owner->position());
}

void BurstFuse::StopFuse() {
    delayBurstDisposable.Dispose();
    flashTween.Kill();
}

void BurstFuse::Fuse() {
    float dt = engine::Time::deltaTime();
    flashingTime += dt;
    // `flashingTime` keeps growing during red, so this branch holds until the red time is up. With
    // the default 0.05 s hold and 0.02 s frames, red lasts three frames (0.02, 0.04, 0.06), then
    // both clocks restart the white gap.
    if (flashingTime >= flashingInterval) {
        SetFlashColor(kRed);
        holdRedTime += dt;
        if (holdRedTime >= holdRedDuraction) {
            holdRedTime = 0.0f;
            flashingTime = 0.0f;
        }
    } else {
        SetFlashColor(kWhite);
    }
    totalDelayTime += dt;
    if (totalDelayTime >= delayTime) {
        TNTBurst();
        // `totalDelayTime` stays past the limit, so without this the burst would come again on the
        // next update.
        delayBurstDisposable.Dispose();
    }
}

void BurstFuse::Blast(engine::GameObject* owner, float damage, float repel) {
    engine::Vector3 at = owner->position();
    GameSound::PlayAt("blast", at);
    ScreenShake::Blast(at);
    std::vector<engine::Collider2D*> found = engine::Physics2D::OverlapCircleAll(
        {at.x, at.y}, burstRadius, static_cast<uint32_t>(burstLayer));
    // Breaking and hurting move objects around, so hold what was found by reference.
    std::vector<engine::Ref<engine::GameObject>> hit;
    for (engine::Collider2D* collider : found) {
        if (collider && collider->gameObject() != owner) {
            hit.emplace_back(collider->gameObject());
        }
    }
    for (engine::Ref<engine::GameObject>& ref : hit) {
        engine::GameObject* object = ref.Get();
        if (!object) {
            continue;
        }
        // The TNT layer is tested first, so TNT is lit and not broken as a plain block. An object
        // on that layer without a Block_TNT is not touched at all.
        if (engine::Layers::MaskContains(static_cast<uint32_t>(TNTLayer), object->layer())) {
            if (Block_TNT* other = object->GetComponent<Block_TNT>()) {
                other->Ignite();
            }
        } else if (OrganismBase* creature = object->GetComponent<OrganismBase>()) {
            creature->OnDamage(damage, at, repel);
        } else if (BaseBlock* block = object->GetComponent<BaseBlock>()) {
            block->BlockOnDestroy(true);
        } else if (BaseItem* item = object->GetComponent<BaseItem>()) {
            item->ItemOnDestroy();
        }
    }
    if (engine::ParticleSystem* effect = burstEffect.Get()) {
        effect->Play();
    }
}
