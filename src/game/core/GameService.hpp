// The state of the current game: not started (menu), processing or finished; level or
// sandbox; won or lost; how many whole seconds it has run on scaled time (so a paused game's
// clock stands still). Every state change is published on a stream, delivered synchronously
// to the subscribers present, never replaying the current state. It also owns the creature
// spawn settings, whose load is retried until it succeeds, and draws random creatures from
// the pools.
#pragma once

#include <string>

#include "engine/core/Math.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/rx/Subject.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/OrganismAssetConfigs.hpp"
#include "game/core/ServiceBase.hpp"
#include "game/core/eGameState.hpp"

class PoolManager;
class UserDataService;
struct UserData;

class GameService : public ServiceBase {
  public:
    ~GameService() override;

    bool isWin = false;
    bool isSandBox = false;
    float gameTime = 0.0f;
    OrganismAssetConfigs organismConfigs;
    UserDataService* userDataService = nullptr;
    UserData* userData = nullptr;
    engine::Ref<PoolManager> poolManager;
    eGameState gameState = eGameState::NotStarted;
    engine::Subject<eGameState> gameStateChange;

    void Init() override;
    void OnStart() override;

    bool IsNotStarted() const { return gameState == eGameState::NotStarted; }
    bool IsProcessing() const { return gameState == eGameState::Processing; }
    bool IsFinished() const { return gameState == eGameState::Finished; }

    void GameNotStarted();
    void GameProcessing(bool isSandBox);
    // The first result of a game counts: ignored once the game is finished.
    void GameFinished(bool isWin);
    engine::Subject<eGameState>& SubOnGameStateChange() { return gameStateChange; }

    // A random creature of the configured kinds, taken from the pools as a child of `parent`
    // at the world `position`; null (logged) when no kind is configured or no pool serves it.
    // The creature's own component comes with the creatures; until then this is its object.
    engine::GameObject* GetRandomMonster(engine::GameObject* parent, engine::Vector3 position);
    engine::GameObject* GetRandomNeutralOrganisms(engine::GameObject* parent,
                                                  engine::Vector3 position);

    std::string GetGameFinishTime() const { return FloatToTime(gameTime, "#00:00"); }
    // Seconds written in one of thirteen formats ("#00:00" gives 02:05 for 125.5 s); "error"
    // for any other format. Negative or non-finite times count as 0.
    static std::string FloatToTime(float toConvert, const std::string& format);

    void LoadOrganismAssetConfigs();

  private:
    void Publish(eGameState state);
    engine::GameObject* GetRandomOrganism(const std::vector<ePoolType>& kinds,
                                          engine::GameObject* parent, engine::Vector3 position);

    engine::Disposable gameTimer;
};
