/*
 * Runs the sandbox clock and keeps the sky, sun and moon in step with it. ClockStep advances
 * `worldTime` per frame, but the moving objects are driven by tweens that do not read the clock,
 * so whatever sets the time must also place the objects again. Init measures the top positions
 * those moves rely on and has to run before a game starts. OnGameStateChange then starts plain
 * loops for a new world, resumes mid-leg for a saved one, or puts the background back at its
 * origin.
 */
#include "game/world/BackGroupManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/scene/Fields.hpp"
#include "game/core/GameLanuncher.hpp"
#include "game/core/GameService.hpp"
#include "game/world/MapService.hpp"

namespace {

// Which leg of its back-and-forth a swing with legs of `leg` seconds is in at `time`.
int LegIndex(float time, float leg) {
    // With 90-second legs, 200 seconds gives a remainder of 20 and 180 / 90 = leg 2. Rounding
    // keeps a quotient such as 1.9999 from being cut down to 1.
    return static_cast<int>(std::lround((time - std::fmod(time, leg)) / leg));
}

engine::SpriteRenderer* SpriteOfChild(engine::GameObject* root, size_t index) {
    if (!root || root->childCount() <= index) {
        return nullptr;
    }
    return root->GetChild(index)->GetComponent<engine::SpriteRenderer>();
}

void Show(engine::SpriteRenderer* sprite, bool shown) {
    if (sprite) {
        sprite->SetEnabled(shown);
    }
}

}  // namespace

void BackGroupManager::Fields(engine::FieldVisitor& v) {
    ManagerBase::Fields(v);
    v.Field("backGroupRoot", backGroupRoot);
    v.Field("planetRoot", planetRoot);
    v.Field("cloudRoot", cloudRoot);
    v.Field("oneDayTotalTime", oneDayTotalTime);
    v.Field("backGroupDown", backGroupDown);
    v.Field("planetMoveEase", planetMoveEase, engine::kEaseNames);
    v.Field("dayMoveEase", dayMoveEase, engine::kEaseNames);
    v.Field("followSmooth", followSmooth);
    v.Field("worldDay", worldDay);
    v.Field("worldTime", worldTime);
    v.Field("hourclock_24", hourclock_24);
}

void BackGroupManager::OnDestroy() {
    subscriptions.Dispose();
    KillTweens();
}

void BackGroupManager::Init() {
    engine::GameObject* planet = planetRoot.Get();
    engine::GameObject* sky = backGroupRoot.Get();
    if (!planet || !sky) {
        engine::Log::Error("BackGroupManager has no sky or sun and moon object");
    }
    sun = SpriteOfChild(planet, 0);
    moon = SpriteOfChild(planet, 1);
    // A 360-second day gives the planet four legs of 90 seconds and the sky two of 180; a sky
    // depth of -25 puts the planet's lowest point at -6.25.
    planetMoveDuraction = oneDayTotalTime * 0.25f;
    backGroupMoveDuraction = oneDayTotalTime * 0.5f;
    planetDown = backGroupDown * 0.25f;
    if (planet) {
        engine::Vector3 p = planet->position();
        // Set in world space, here to y 6.25, and read back in local space, since the tweens move
        // local y. This is the top of the planet's swing.
        planet->SetPosition({p.x, -planetDown, p.z});
        planetStartPosition = planet->localPosition();
    }
    if (sky) {
        backGroupStartPosition = sky->localPosition();
    }
    // Nothing of the sky's decoration shows before the first sandbox frame.
    Show(sun.Get(), false);
    Show(moon.Get(), false);
}

void BackGroupManager::OnStart() {
    GameLanuncher* launcher = GameLanuncher::Ins();
    mainCamera = launcher->mainCamera;
    gameService = launcher->GetService<GameService>();
    mapService = launcher->GetService<MapService>();
    if (gameService) {
        subscriptions.Add(gameService->SubOnGameStateChange().Subscribe(
            [this](eGameState state) { OnGameStateChange(state); }));
    }
    subscriptions.Add(engine::EveryUpdate([this] { ClockStep(); }));
    subscriptions.Add(engine::EveryFixedUpdate([this] { FollowCamera(); }));
}

void BackGroupManager::OnGameStateChange(eGameState state) {
    // The clock's values are left as they are here; the next sandbox start overwrites them.
    if (!gameService->isSandBox || state == eGameState::NotStarted) {
        ReSetBackGroup();
        return;
    }
    if (state != eGameState::Processing) {
        return;  // a finished sandbox game freezes with its clock
    }
    // Every start sets the clock anew (a revive too), so no one-off move of an earlier clock
    // may finish later and turn the loops out of phase.
    KillTweens();
    if (mapService && mapService->HasMapData()) {
        const MapData& record = mapService->GetMapData();
        worldDay = record.sandBoxDay;
        // The time has to be set before the two calls below, which work out leg and position from
        // it.
        worldTime = WithinDay(record.sandBoxTime);
        FixPlanetMove();
        FixDayMove();
    } else {
        worldDay = 1;
        // A new world starts at noon, when sky and planet are both at their top, so full loops can
        // start without a partial leg.
        worldTime = oneDayTotalTime * 0.5f;
        StartLoops();
    }
}

// For a 360-second day, 400 becomes 40 and -30 becomes 330; infinity or not-a-number becomes 0.
float BackGroupManager::WithinDay(float seconds) const {
    if (!std::isfinite(seconds)) {
        return 0.0f;
    }
    float t = std::fmod(seconds, oneDayTotalTime);
    if (t < 0.0f) {
        t += oneDayTotalTime;
    }
    // A tiny negative value plus a full day can round to exactly one day, which the clock's range
    // excludes.
    return t < oneDayTotalTime ? t : 0.0f;
}

bool BackGroupManager::IsPlanetDown() const {
    // The hours 6, 12 and 18 themselves count as not sinking.
    const float h = GetThatDayTime();
    return (h > 12.0f && h < 18.0f) || h < 6.0f;
}

void BackGroupManager::SetTime(float value) {
    // Also hides sun and moon, which come back with the next clock step.
    ReSetBackGroup();
    ++worldDay;
    // Hour 7 is 360 / 24 * 7 = 105 seconds. An hour of 24 or more wraps round without adding a
    // further day.
    worldTime = WithinDay(oneDayTotalTime / 24.0f * value);
    FixDayMove();
    FixPlanetMove();
}

void BackGroupManager::StartLoops() {
    if (engine::GameObject* planet = planetRoot.Get()) {
        planet->SetLocalPosition(planetStartPosition);
        StartSwing(planet, planetDown, planetMoveDuraction, planetMoveEase, planetTweener);
    }
    if (engine::GameObject* sky = backGroupRoot.Get()) {
        sky->SetLocalPosition(backGroupStartPosition);
        StartSwing(sky, backGroupDown, backGroupMoveDuraction, dayMoveEase, backGroupTweener);
    }
}

void BackGroupManager::StartSwing(engine::GameObject* object, float firstLegTo, float leg,
                                  engine::Ease ease, engine::Tween& loop) {
    // The old loop is ended first, so that two endless moves do not pull at the same object.
    loop.Kill();
    // The swing runs between `firstLegTo` and the place where the object stands now, so callers
    // must have it at the opposite end already.
    loop = engine::Engine::Current()
               .tweens()
               .LocalMoveY(object, firstLegTo, leg)
               .SetEase(ease)
               .SetLoops(-1, engine::LoopType::Yoyo);
}

void BackGroupManager::FixPlanetMove() {
    // The planet's legs run midnight-6 down, 6-noon up, noon-18 down, 18-midnight up.
    const bool down = LegIndex(worldTime, planetMoveDuraction) % 2 == 0;
    ResumeSwing(planetRoot.Get(), planetStartPosition, planetDown, planetMoveDuraction, down,
                planetMoveEase, fixPlanetTweener, planetTweener);
}

void BackGroupManager::FixDayMove() {
    // The sky rises from midnight to noon and sinks from noon to midnight.
    const bool down = LegIndex(worldTime, backGroupMoveDuraction) % 2 == 1;
    ResumeSwing(backGroupRoot.Get(), backGroupStartPosition, backGroupDown, backGroupMoveDuraction,
                down, dayMoveEase, fixBackGroupTweener, backGroupTweener);
}

// The direction comes from the leg the clock is in rather than from the hour rules: those count
// noon itself as rising, which would place both objects at their lowest at 12:00 and keep them
// in counter-phase from then on. At every other hour the two agree.
void BackGroupManager::ResumeSwing(engine::GameObject* object, engine::Vector3 top, float bottom,
                                   float leg, bool down, engine::Ease ease, engine::Tween& fix,
                                   engine::Tween& loop) {
    if (!object) {
        return;
    }
    // At 7:00 the sky is 105 seconds into its 180-second rise: 105 / 180 of 25 is about 14.6, so
    // it is placed at -10.4 and has 75 seconds left to reach 0. The placement is linear, whatever
    // `ease` is.
    const float into = std::fmod(worldTime, leg);
    const float travelled = into / leg * std::abs(top.y - bottom);
    const float y = down ? top.y - travelled : bottom + travelled;
    object->SetLocalPosition({top.x, y, top.z});
    fix.Kill();
    const float end = down ? bottom : top.y;
    // The one-off move ends at `end`, so the loop's first leg must head for the other extreme.
    const float back = down ? top.y : bottom;
    engine::Ref<engine::GameObject> target = object;
    fix = engine::Engine::Current()
              .tweens()
              .LocalMoveY(object, end, leg - into)
              .SetEase(ease)
              .OnComplete([this, target, back, leg, ease, &loop] {
                  // `loop` is captured by reference and is a member of this manager, so OnDestroy
                  // has to kill the one-off moves before the manager goes.
                  if (engine::GameObject* o = target.Get()) {
                      StartSwing(o, back, leg, ease, loop);
                  }
              });
}

void BackGroupManager::KillTweens() {
    backGroupTweener.Kill();
    planetTweener.Kill();
    fixBackGroupTweener.Kill();
    fixPlanetTweener.Kill();
}

void BackGroupManager::ReSetBackGroup() {
    KillTweens();
    if (engine::GameObject* sky = backGroupRoot.Get()) {
        // Zero is the resting place for level games; for the planet it differs from
        // `planetStartPosition`, which is why StartLoops places both objects again.
        sky->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    if (engine::GameObject* planet = planetRoot.Get()) {
        planet->SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    Show(sun.Get(), false);
    Show(moon.Get(), false);
}

void BackGroupManager::ClockStep() {
    if (!gameService || !gameService->IsProcessing() || !gameService->isSandBox) {
        return;
    }
    worldTime += engine::Time::deltaTime();
    if (worldTime >= oneDayTotalTime) {
        // Subtracting rather than zeroing keeps the overshoot: 360.01 becomes 0.01 of the next
        // day. One subtraction is enough as long as a frame is shorter than a day.
        worldTime -= oneDayTotalTime;
        ++worldDay;
    }
    // Read after the wrap, so the hour stays below 24.
    hourclock_24 = GetThatDayTime();
    const bool day = IsDayHour(hourclock_24);
    Show(sun.Get(), day);
    Show(moon.Get(), !day);
}

void BackGroupManager::FollowCamera() {
    engine::Camera* camera = mainCamera.Get();
    if (!gameService || gameService->IsNotStarted() || !camera) {
        return;
    }
    engine::GameObject* self = gameObject();
    const engine::Vector3 here = self->position();
    const engine::Vector3 seen = camera->gameObject()->position();
    // Keeps the background's own z, and with it its depth behind the scene.
    const engine::Vector3 target{seen.x, seen.y, here.z};
    const float dx = target.x - here.x;
    const float dy = target.y - here.y;
    // More than 5 units away, as after a teleport, the background jumps rather than slides across
    // the view.
    if (std::sqrt(dx * dx + dy * dy) > 5.0f) {
        self->SetPosition(target);
        return;
    }
    // The cap at 1 prevents overshooting the camera. A `followSmooth` of 50 with a step of 0.02
    // seconds gives exactly 1, a full catch-up in one step; shorter steps leave a small lag.
    const float k = std::min(1.0f, followSmooth * engine::Time::fixedDeltaTime());
    self->SetPosition(
        {engine::Lerp(here.x, target.x, k), engine::Lerp(here.y, target.y, k), here.z});
}
