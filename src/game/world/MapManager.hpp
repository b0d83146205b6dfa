// Terrain, level maps and their roots; filled in with the world. The roots are scene objects:
// the current world's blocks, structures and drops; living monsters; living neutral creatures.
#pragma once

#include "engine/scene/Fields.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/ManagerBase.hpp"

class MapManager : public ManagerBase {
  public:
    engine::Ref<engine::GameObject> mapRoot;
    engine::Ref<engine::GameObject> monsterRoot;
    engine::Ref<engine::GameObject> neutralRoot;
    // The fall-out line: a player below it loses.
    float deadZoneY = -15.0f;

    // Asked by a creature that left a level (recycled or destroyed) whether the level is won.
    virtual void CheckGameFinished() {}

    void Fields(engine::FieldVisitor& v) override {
        ManagerBase::Fields(v);
        v.Field("mapRoot", mapRoot);
        v.Field("monsterRoot", monsterRoot);
        v.Field("neutralRoot", neutralRoot);
        v.Field("deadZoneY", deadZoneY);
    }
};
