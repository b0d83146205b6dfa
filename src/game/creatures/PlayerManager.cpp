/*
 * Wires the player to the game's services and turns running play time into health loss. Init finds
 * the child object first, because OnStart then dresses and initialises the player through that
 * stored reference. After that two sources drive the code: game state changes, which clear the
 * hunger count and may send the player back to the origin, and a timer tick, which adds to that
 * count. The start, save point and rebirth requests all end in PlacePlayer.
 */
#include "game/creatures/PlayerManager.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/data/SkinServices.hpp"
#include "game/platform/SDKManager.hpp"
#include "game/world/MapManager.hpp"
#include "game/world/MapService.hpp"

namespace {

// Both the timer's period and the amount a tick adds, so the count stays in seconds.
constexpr float kSurviveTickSeconds = 1.0f;

}  // namespace

PlayerManager::~PlayerManager() {
    comp.Dispose();
}

void PlayerManager::Fields(engine::FieldVisitor& v) {
    v.Field("surviveDamageInterval", surviveDamageInterval);
    v.Field("surviveDamage", surviveDamage);
}

void PlayerManager::Init() {
    engine::GameObject* object = gameObject()->Find("Player");
    player = object ? object->GetComponent<Player>() : nullptr;
    if (!player) {
        engine::Log::Error("PlayerManager has no Player below it");
    }
    playerInWorkbench = false;
}

void PlayerManager::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    mapService = launcher->GetService<MapService>();
    gameService = launcher->GetService<GameService>();
    skinServices = launcher->GetService<SkinServices>();
    mapManager = launcher->GetManager<MapManager>();
    // Subscribed before the player's own, so a return to the menu places the player first.
    if (gameService) {
        comp.Add(gameService->SubOnGameStateChange().Subscribe([this](const eGameState& state) {
            cursurviveDamageDuraction = 0.0f;
            if (state == eGameState::NotStarted) {
                ReSetPlayerToStartPoint();
            }
        }));
    }
    comp.Add(engine::Interval(kSurviveTickSeconds, [this] { SurviveTick(); }));
    UpdatePlayerSkin();
    if (Player* p = player.Get()) {
        p->Init();
    }
}

// With the defaults the count runs 1, 2, 3, 4, 5 and the fifth tick takes 1 health. An interval of
// 2.5 would act on the third tick, as time is counted in whole steps.
void PlayerManager::SurviveTick() {
    if (!gameService || !gameService->IsProcessing()) {
        return;
    }
    cursurviveDamageDuraction += kSurviveTickSeconds;
    if (surviveDamageInterval <= cursurviveDamageDuraction) {
        if (Player* p = player.Get()) {
            p->SurviveDamage(surviveDamage);
        }
        cursurviveDamageDuraction = 0.0f;
    }
}

void PlayerManager::PlacePlayer(engine::Vector3 position) {
    if (Player* p = player.Get()) {
        p->ReSetState();
        p->ReSetPoition(position);
    }
}

void PlayerManager::ReSetPlayerToStartPoint() {
    PlacePlayer({});
}

void PlayerManager::ReSetPlayerToSandBoxSavePoint() {
    PlacePlayer(mapService ? mapService->GetSavePlayerPosition() : engine::Vector3{});
}

void PlayerManager::PlayerRebirth() {
    const MapManager* map = mapManager.Get();
    PlacePlayer(map ? map->RebirthPoint() : engine::Vector3{});
    SendGAEvent("AD_SandBoxRevive");
}

void PlayerManager::UpdatePlayerSkin() {
    Player* p = player.Get();
    if (p && skinServices) {
        p->UpdateSkin(skinServices->GetCurrentUserSkinObject());
    }
}

void PlayerManager::OnDestroy() {
    // The subscription and the timer capture `this`, so they must end before the object does; the
    // destructor disposes as well.
    comp.Dispose();
}
