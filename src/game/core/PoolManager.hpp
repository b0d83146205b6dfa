// Keeps, per pooled kind, a list of idle instances made from one template, hands them out and
// takes them back. Idle objects stay active: they are parked under their kind's root at the
// manager's placement position, out of the camera's sight, so taking and returning cost a
// re-parenting and a move. A repeating trim bounds the idle lists.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/rx/Disposable.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/core/PoolObject.hpp"

struct PoolData {
    ePoolType type = ePoolType::BaseBlock;
    engine::Ref<engine::GameObject> templateObject;
    int createCount = 0;
    int maxCount = 50;
};

class PoolManager : public ManagerBase {
  public:
    engine::Vector3 placementPosition{};
    float checkPoolCountInterval = 30.0f;
    std::vector<engine::Ref<PoolObject>> poolObjects;
    std::vector<PoolData> poolDatas;
    engine::Ref<engine::GameObject> poolUseingRoot;
    std::vector<engine::Ref<engine::GameObject>> tempRoots;
    std::map<ePoolType, engine::Ref<engine::GameObject>> poolRoots;
    std::map<ePoolType, std::deque<engine::Ref<engine::GameObject>>> poolEntitys;

    void Fields(engine::FieldVisitor& v) override;
    void Init() override;
    void OnDestroy() override;

    engine::GameObject* Get(ePoolType type, engine::GameObject* parent);
    engine::GameObject* Get(ePoolType type, engine::GameObject* parent,
                            engine::Vector3 wolrdPosition);
    engine::GameObject* Get(ePoolType type);
    engine::GameObject* Get(ePoolType type, bool newRoot, const std::string& rootName);

    void Recycle(engine::GameObject* entity);
    // Recycles each in order, moving those bound for one pool there together.
    void RecycleAll(const std::vector<engine::GameObject*>& entities);
    void RecycleUseingRootEntity();
    void RecycleTempRootEntity();
    void UpdatePoolEntityCount();

    size_t IdleCount(ePoolType type) const;

  private:
    // Where a new copy is made when the idle list is empty: under its kind's root at the
    // placement position, or, for a caller that says where, right there.
    struct Placement {
        engine::GameObject* parent = nullptr;
        engine::Vector3 position{};
    };
    engine::GameObject* Take(ePoolType type, const Placement* where = nullptr);
    engine::GameObject* CreateEntity(ePoolType type, const Placement* where);
    static void MarkIdle(engine::GameObject* entity, bool idle);
    void RecycleChildren(engine::GameObject* root);

    engine::Disposable trimInterval;
};
