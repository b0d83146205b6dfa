// Owns the one player, its child object "Player": wakes it at start-up in the current skin,
// puts it back at the origin, the sandbox save point or the rebirth point on request, remembers
// whether it stands at a workbench, and drains its health slowly while a game runs (food
// offsets the drain). Other parts of the game reach the player through it.
//
// The drain counts whole seconds of a running game on a one-second interval of scaled time
// (a paused game drains nothing); every change of game state starts the count again.
#pragma once

#include "engine/rx/Disposable.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/creatures/Player.hpp"

class GameService;
class MapManager;
class MapService;
class SkinServices;

class PlayerManager : public ManagerBase {
  public:
    bool playerInWorkbench = false;
    float surviveDamageInterval = 5.0f;
    float surviveDamage = 1.0f;
    float cursurviveDamageDuraction = 0.0f;
    GameService* gameService = nullptr;
    MapService* mapService = nullptr;
    SkinServices* skinServices = nullptr;
    engine::Ref<Player> player;
    engine::Ref<MapManager> mapManager;

    ~PlayerManager() override;

    void Init() override;
    void OnStart() override;
    Player* GetPlayer() const { return player.Get(); }
    bool PlayerInWorkbench() const { return playerInWorkbench; }
    void SetPlayerState(bool inWorkbench) { playerInWorkbench = inWorkbench; }

    void ReSetPlayerToStartPoint();
    void ReSetPlayerToSandBoxSavePoint();
    void PlayerRebirth();
    void UpdatePlayerSkin();
    // Resets the player and puts it at a world position (a new sandbox world's spawn point).
    void PlacePlayer(engine::Vector3 position);

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

  private:
    void SurviveTick();

    engine::CompositeDisposable comp;
};
