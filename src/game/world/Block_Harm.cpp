/*
 * Passes a contact, both when it begins and while it continues, through one filter that hands the
 * block's numbers to the creature touching it.
 */
#include "game/world/Block_Harm.hpp"

#include "engine/physics/Physics2D.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Layers.hpp"
#include "game/creatures/OrganismBase.hpp"

void Block_Harm::Fields(engine::FieldVisitor& v) {
    BaseBlock::Fields(v);
    v.Field("harmPower", harmPower);
    v.Field("repelPower", repelPower);
    v.LayerMaskField("harmLayer", harmLayer);
    v.Field("harmInterval", harmInterval);
}

void Block_Harm::OnCollisionEnter2D(const engine::Collision2D& collision) {
    Harm(collision);
}

void Block_Harm::OnCollisionStay2D(const engine::Collision2D& collision) {
    Harm(collision);
}

// Keeps no timer, so it may run on every contact callback; `harmInterval` goes to the creature
// instead. A `harmLayer` of 8 (bit 3) accepts layer 3 alone, and 0 hurts nothing.
void Block_Harm::Harm(const engine::Collision2D& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other || !engine::Layers::MaskContains(static_cast<uint32_t>(harmLayer), other->layer())) {
        return;
    }
    if (OrganismBase* creature = other->GetComponent<OrganismBase>()) {
        creature->HarmTouch(harmPower, gameObject()->position(), repelPower, harmInterval);
    }
}
