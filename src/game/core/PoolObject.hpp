// Base of every pooled object (blocks, dropped items, creatures): which pool it belongs to,
// how many idle copies are made up front and how many idle ones a trim keeps.
#pragma once

#include "engine/scene/Component.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/ePoolType.hpp"

class PoolObject : public engine::Component {
  public:
    ePoolType poolType = ePoolType::BaseBlock;
    int createCount = 0;
    int maxCount = 10;
    // Parked in its pool's idle list (not written to documents): a second recycle of an idle
    // object must not put it in the list twice, or two callers would be handed the same one.
    bool idle = false;

    void Fields(engine::FieldVisitor& v) override {
        v.Field("poolType", poolType, kPoolTypeNames);
        v.Field("createCount", createCount);
        v.Field("maxCount", maxCount);
    }
};
