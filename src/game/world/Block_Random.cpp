#include "game/world/Block_Random.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/world/BlockObject.hpp"
#include "game/world/MapManager.hpp"

void Block_Random::Fields(engine::FieldVisitor& v) {
    BaseBlock::Fields(v);
    v.Field("randomBlockTemplate", randomBlockTemplate);
}

bool Block_Random::BlockOnDestroy(bool) {
    // A block already broken must not turn into its structure again. The block goes back to its
    // pool before the structure is built: a structure that clears its cells would otherwise
    // find this block still live and break it once more from inside this call.
    if (!active) {
        checkOverlapping = false;
        return false;
    }
    engine::GameObject* parent = gameObject()->parent();
    engine::Vector3 at = gameObject()->position();
    BaseBlock::BlockOnDestroy(false);
    if (engine::GameObject* structure = randomBlockTemplate.Get()) {
        engine::GameObject* copy = engine::Instantiate(structure, parent, at);
        copy->SetLocalRotation(0.0f);
        if (BlockObject* blocks = copy->GetComponent<BlockObject>()) {
            blocks->Init();
        }
    } else {
        engine::Log::Error("随机方块没有指定生成物品");
    }
    if (MapManager* map = mapManager.Get()) {
        map->CheckGameFinished();
    }
    return true;
}
