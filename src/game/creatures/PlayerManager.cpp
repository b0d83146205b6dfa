#include "game/creatures/PlayerManager.hpp"

#include "engine/core/Log.hpp"

void PlayerManager::Init() {
    engine::GameObject* object = gameObject()->Find("Player");
    player = object ? object->GetComponent<Player>() : nullptr;
    if (!player) {
        engine::Log::Error("PlayerManager 下没有玩家 Player");
    }
}
