// A block that turns into a ready-made structure when broken. It never drops itself, and its
// breaking asks the map manager whether the level is now won.
#pragma once

#include "game/world/BaseBlock.hpp"

class Block_Random : public BaseBlock {
  public:
    engine::Ref<engine::GameObject> randomBlockTemplate;

    void Fields(engine::FieldVisitor& v) override;
    bool BlockOnDestroy(bool dropItem) override;
};
