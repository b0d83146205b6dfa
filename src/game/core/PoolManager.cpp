/*
 * Builds one pool per kind from its template, then moves objects between use and the idle lists.
 * Init must run first: it fills the template table, the root per kind and the first idle copies
 * that the other methods read. The Get overloads draw through Take, which prefers an idle object
 * and falls back to a new copy, and the recycling calls end in RecycleAll, which parks objects
 * again. When an object is parked or handed out, its idle flag and its place in the idle list
 * change together.
 */
#include "game/core/PoolManager.hpp"

#include <set>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"

using engine::GameObject;

void PoolManager::Fields(engine::FieldVisitor& v) {
    v.Field("placementPosition", placementPosition);
    v.Field("checkPoolCountInterval", checkPoolCountInterval);
    v.Field("poolObjects", poolObjects);
}

void PoolManager::Init() {
    // The kind roots made below are children at local zero, so the position set here is where
    // every pool is parked.
    gameObject()->SetPosition(placementPosition);
    poolUseingRoot = gameObject()->Find("UseingRoot");
    tempRoots.clear();

    poolDatas.clear();
    for (const auto& templ : poolObjects) {
        if (PoolObject* p = templ.Get()) {
            // The counts are copied, so changing a template's maxCount later does not reach the
            // trim until Init runs again.
            poolDatas.push_back({p->poolType, p->gameObject(), p->createCount, p->maxCount});
        }
    }
    for (const PoolData& data : poolDatas) {
        if (poolRoots.contains(data.type)) {
            // The first template of a kind keeps the pool; a second one is left unused.
            engine::Log::Error("类型池已拥有相同类型 请检查管理器设置");
            continue;
        }
        std::string kindName(ToString(data.type));
        GameObject* root = engine::CreateGameObject(kindName + "_PoolRoot", gameObject());
        root->SetLocalPosition({});
        poolRoots[data.type] = root;
        auto& idle = poolEntitys[data.type];
        for (int i = 0; i < data.createCount; ++i) {
            GameObject* copy = engine::Instantiate(data.templateObject.Get(), root);
            if (!copy) {
                continue;
            }
            copy->SetName(kindName);
            copy->SetLocalPosition({});
            MarkIdle(copy, true);
            idle.emplace_back(copy);
        }
    }
    trimInterval = engine::Interval(checkPoolCountInterval, [this] { UpdatePoolEntityCount(); });
}

void PoolManager::OnDestroy() {
    // The timer's callback holds a bare `this`, so it must not fire once the manager is gone.
    trimInterval.Dispose();
}

void PoolManager::MarkIdle(GameObject* entity, bool idle) {
    if (PoolObject* pooled = entity->GetComponent<PoolObject>()) {
        pooled->idle = idle;
    }
}

GameObject* PoolManager::CreateEntity(ePoolType type, const Placement* where) {
    // The first entry of a kind wins, in step with Init, where the first template also decides the
    // pool.
    for (const PoolData& data : poolDatas) {
        if (data.type == type) {
            GameObject* templ = data.templateObject.Get();
            // A copy made where it is wanted is placed once: made and then moved, its collider
            // would be built twice.
            GameObject* copy = where ? engine::Instantiate(templ, where->parent, where->position)
                                     : engine::Instantiate(templ, poolRoots[type].Get());
            if (copy) {
                copy->SetName(templ->name());
                if (!where) {
                    copy->SetLocalPosition({});
                }
            }
            return copy;
        }
    }
    return nullptr;
}

GameObject* PoolManager::Take(ePoolType type, const Placement* where) {
    auto root = poolRoots.find(type);
    if (root == poolRoots.end() || !root->second) {
        engine::Log::Error("没有申请该类型池: " + std::string(ToString(type)) +
                           " 请在管理器面板上申请类型池");
        return nullptr;
    }
    auto& idle = poolEntitys[type];
    // An object can be destroyed while parked; its reference then tests false, is dropped, and the
    // search goes on. Objects come back at the end of the list and leave from the front, so the
    // one parked longest is reused first.
    while (!idle.empty()) {
        engine::Ref<GameObject> front = idle.front();
        idle.pop_front();
        if (front) {
            MarkIdle(front.Get(), false);
            return front.Get();
        }
    }
    return CreateEntity(type, where);
}

GameObject* PoolManager::Get(ePoolType type, GameObject* parent) {
    GameObject* entity = Take(type);
    if (entity) {
        entity->SetParent(parent);
    }
    return entity;
}

GameObject* PoolManager::Get(ePoolType type, GameObject* parent, engine::Vector3 wolrdPosition) {
    const Placement where{parent, wolrdPosition};
    GameObject* entity = Take(type, &where);
    // A fresh copy was already made under `parent` at the wanted position and skips this. A reused
    // one still hangs under its kind's root and has to be moved.
    if (entity && entity->parent() != parent) {
        // Placed first and then re-parented where it stands, so its collider moves once.
        entity->SetPosition(wolrdPosition);
        entity->SetParent(parent, true);
    }
    return entity;
}

GameObject* PoolManager::Get(ePoolType type) {
    return Get(type, poolUseingRoot.Get());
}

GameObject* PoolManager::Get(ePoolType type, bool newRoot, const std::string& rootName) {
    GameObject* entity = Take(type);
    // Without newRoot the object stays where Take left it, under its kind's root, although it no
    // longer counts as idle.
    if (entity && newRoot) {
        GameObject* root = engine::CreateGameObject(rootName, gameObject());
        root->SetLocalPosition({});
        entity->SetParent(root);
    }
    return entity;
}

void PoolManager::Recycle(GameObject* entity) {
    RecycleAll({entity});
}

void PoolManager::RecycleAll(const std::vector<GameObject*>& entities) {
    std::map<GameObject*, std::vector<GameObject*>> toRoots;
    for (GameObject* entity : entities) {
        if (!entity || !entity->IsAlive()) {
            continue;
        }
        PoolObject* pooled = entity->GetComponent<PoolObject>();
        if (!pooled) {
            engine::Destroy(entity);
            continue;
        }
        if (pooled->idle) {
            engine::Log::Error("Object already in its pool, second recycle ignored: " +
                               entity->name());
            continue;
        }
        auto root = poolRoots.find(pooled->poolType);
        if (root == poolRoots.end() || !root->second) {
            // Nowhere to park it: better gone than left loose in the world.
            engine::Log::Error("没有申请该类型池: " + std::string(ToString(pooled->poolType)) +
                               " 请在管理器面板上申请类型池");
            engine::Destroy(entity);
            continue;
        }
        // A copy made on demand carries its template's name; parking gives it the kind's name,
        // like the copies Init made.
        entity->SetName(std::string(ToString(pooled->poolType)));
        // Set before the next entity is looked at, so a batch that names one object twice parks it
        // once and logs the second. The move itself can wait until after the loop, because the
        // check relies on this flag and not on the parent.
        pooled->idle = true;
        poolEntitys[pooled->poolType].emplace_back(entity);
        toRoots[root->second.Get()].push_back(entity);
    }
    for (const auto& [root, parked] : toRoots) {
        GameObject::MoveAll(parked, root, {});
    }
}

void PoolManager::RecycleChildren(GameObject* root) {
    // Always the first child: recycling moves it away, so the list shrinks each time. A child
    // that cannot leave (destroyed instead) also stops being a child, so this ends.
    while (root && root->IsAlive() && root->childCount() > 0) {
        Recycle(root->GetChild(0));
    }
}

void PoolManager::RecycleUseingRootEntity() {
    RecycleChildren(poolUseingRoot.Get());
}

void PoolManager::RecycleTempRootEntity() {
    for (auto& root : tempRoots) {
        RecycleChildren(root.Get());
        engine::Destroy(root.Get());
    }
    tempRoots.clear();
}

// Only parked objects count against maxCount, not those in use: with a limit of 10 and 13 parked,
// the three at the front, parked longest, are destroyed.
void PoolManager::UpdatePoolEntityCount() {
    std::set<ePoolType> trimmed;
    for (const PoolData& data : poolDatas) {
        // A second template of a kind has no pool of its own, so its limit is not the pool's.
        if (!trimmed.insert(data.type).second) {
            continue;
        }
        auto& idle = poolEntitys[data.type];
        while (static_cast<int>(idle.size()) > data.maxCount) {
            engine::Ref<GameObject> oldest = idle.front();
            idle.pop_front();
            engine::Destroy(oldest.Get());
        }
    }
}

size_t PoolManager::IdleCount(ePoolType type) const {
    // A lookup with find leaves the map unchanged, so asking about a kind without a pool gives 0
    // and creates no list. The count can include references to objects destroyed while parked,
    // since Take drops those only when it meets them.
    auto it = poolEntitys.find(type);
    return it == poolEntitys.end() ? 0 : it->second.size();
}
