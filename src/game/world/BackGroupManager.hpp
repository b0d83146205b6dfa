// The world clock of sandbox games and the background that shows it: a tall sky picture that
// slides down towards midnight and back up towards noon, and one planet object carrying the sun
// (first child) and the moon (second child) that sinks to its lowest at 6 and 18 o'clock and
// rises to its highest at noon and midnight. Both move in endless back-and-forth tweens; after a
// clock jump (sleep, a restored world) a one-off move finishes the current leg so the loops come
// back in phase with the clock. Level games have no clock: the background rests at its origin.
// The whole background follows the camera.
//
// The map service saves and restores `worldDay` and `worldTime`.
#pragma once

#include "engine/render/Camera.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/rx/Disposable.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tween/Tween.hpp"
#include "game/core/ManagerBase.hpp"
#include "game/core/eGameState.hpp"

class GameService;
class MapService;

class BackGroupManager : public ManagerBase {
  public:
    // The sky; moved up and down in local y, its top at local y 0.
    engine::Ref<engine::GameObject> backGroupRoot;
    // The planet: first child the sun, second the moon.
    engine::Ref<engine::GameObject> planetRoot;
    engine::Ref<engine::GameObject> cloudRoot;
    // Seconds of play per world day (15 seconds an hour).
    float oneDayTotalTime = 360.0f;
    // Local y of the sky at midnight.
    float backGroupDown = -25.0f;
    engine::Ease planetMoveEase = engine::Ease::Linear;
    engine::Ease dayMoveEase = engine::Ease::Linear;
    float followSmooth = 50.0f;
    int worldDay = 0;
    // Seconds since the start of the current day: 0 <= worldTime < oneDayTotalTime.
    float worldTime = 0.0f;
    // The hour as the last clock step left it.
    float hourclock_24 = 0.0f;

    GameService* gameService = nullptr;
    MapService* mapService = nullptr;
    engine::Ref<engine::SpriteRenderer> sun;
    engine::Ref<engine::SpriteRenderer> moon;
    engine::Ref<engine::Camera> mainCamera;
    float planetDown = 0.0f;
    float planetMoveDuraction = 0.0f;
    float backGroupMoveDuraction = 0.0f;
    engine::Vector3 planetStartPosition{};
    engine::Vector3 backGroupStartPosition{};
    engine::Tween backGroupTweener;
    engine::Tween planetTweener;
    engine::Tween fixBackGroupTweener;
    engine::Tween fixPlanetTweener;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;
    void Init() override;
    void OnStart() override;

    // Jumps to hour `value` of the next day (after sleeping: 7).
    void SetTime(float value);
    // The day rule on the hour of the last clock step, so it lags a jump by one frame.
    bool isDay() const { return IsDayHour(hourclock_24); }
    float GetThatDayTime() const { return worldTime / oneDayTotalTime * 24.0f; }
    float GetTotalTime() const { return worldTime; }
    int GetTotalDay() const { return worldDay; }
    // Planet sinking: 12 < h < 18 or h < 6.
    bool IsPlanetDown() const;
    // Sky sinking: h > 12.
    bool IsSkyDown() const { return GetThatDayTime() > 12.0f; }

    void FixPlanetMove();
    void FixDayMove();
    void ReSetBackGroup();

    static bool IsDayHour(float hour) { return hour > 6.0f && hour < 18.0f; }

  private:
    void OnGameStateChange(eGameState state);
    void StartLoops();
    // An endless back-and-forth of `object`'s local y, legs of `leg` seconds, first to
    // `firstLegTo`, replacing `loop`.
    void StartSwing(engine::GameObject* object, float firstLegTo, float leg, engine::Ease ease,
                    engine::Tween& loop);
    // Puts `object` where the clock says on the line from `top` down to `bottom`, finishes the
    // current leg with `fix`, then swings on in `loop`.
    void ResumeSwing(engine::GameObject* object, engine::Vector3 top, float bottom, float leg,
                     bool down, engine::Ease ease, engine::Tween& fix, engine::Tween& loop);
    void KillTweens();
    void ClockStep();
    void FollowCamera();
    // `seconds` brought into one day: the clock's invariant holds whatever a record or a caller
    // hands in.
    float WithinDay(float seconds) const;

    engine::CompositeDisposable subscriptions;
};
