// The fuse and the blast that TNT blocks and exploding creatures share. Lit, the fuse flashes a
// sprite red for `holdRedDuraction` after white gaps that a tween shortens from 0.5 s to 0.05 s,
// so the flashes quicken as the blast nears; after `delayTime` the owner blasts. The blast hits
// everything within `burstRadius` on `burstLayer` but the owner: TNT is lit (its own full fuse),
// creatures are hurt, blocks break with their loot and dropped items vanish.
//
// The owner decides what lighting means beyond the clocks (Ignite), what flashes and what its
// blast does after the hits (TNTBurst); `isIgnite` is the owner's to set and clear.
#pragma once

#include "engine/core/Math.hpp"
#include "engine/effects/ParticleSystem.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tween/Tween.hpp"

class BurstFuse {
  public:
    float delayTime = 1.0f;
    float burstRadius;
    // Layer masks (bit n selects layer n).
    int TNTLayer = 0;
    int burstLayer = 0;
    engine::Ref<engine::ParticleSystem> burstEffect;
    bool isIgnite = false;
    engine::Disposable delayBurstDisposable;
    float holdRedDuraction = 0.05f;
    float holdRedTime = 0.0f;
    float flashingInterval = 0.0f;
    float flashingTime = 0.0f;
    float totalDelayTime = 0.0f;

    static constexpr float kFirstFlashInterval = 0.5f;
    static constexpr float kLastFlashInterval = 0.05f;

    virtual void TNTBurst() = 0;

  protected:
    explicit BurstFuse(float burstRadius) : burstRadius(burstRadius) {}
    virtual ~BurstFuse();
    BurstFuse(const BurstFuse&) = delete;
    BurstFuse& operator=(const BurstFuse&) = delete;

    void FuseFields(engine::FieldVisitor& v);
    // Resets the clocks and (re)starts the flashing and the countdown; the tween is bound to
    // `owner`.
    void LightFuse(engine::GameObject* owner);
    void StopFuse();
    // Hits what lies within the blast around `owner` with `damage` and knock-back `repel`, and
    // plays the burst effect.
    void Blast(engine::GameObject* owner, float damage, float repel);
    virtual void SetFlashColor(engine::Color color) = 0;

    static constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

  private:
    void Fuse();

    engine::Tween flashTween;
};
