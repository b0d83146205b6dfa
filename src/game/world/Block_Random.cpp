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
    if (engine::GameObject* structure = randomBlockTemplate.Get()) {
        engine::GameObject* copy =
            engine::Instantiate(structure, gameObject()->parent(), gameObject()->position());
        copy->SetLocalRotation(0.0f);
        if (BlockObject* blocks = copy->GetComponent<BlockObject>()) {
            blocks->Init();
        }
    } else {
        engine::Log::Error("随机方块没有指定生成物品");
    }
    BaseBlock::BlockOnDestroy(false);
    if (MapManager* map = mapManager.Get()) {
        map->CheckGameFinished();
    }
    return true;
}
