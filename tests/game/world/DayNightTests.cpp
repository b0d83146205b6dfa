// The day-night cycle through the real game: the clock of sandbox games, the sky and the planet
// that show it, their re-synchronisation after a sleep or a restored world, the rest state of
// level games, and the background following the camera.
#include <cmath>
#include <string>

#include "engine/render/Renderer.hpp"
#include "game/core/GameService.hpp"
#include "game/creatures/PlayerManager.hpp"
#include "game/ui/UIManager.hpp"
#include "game/ui/UI_Menu.hpp"
#include "game/world/BackGroupManager.hpp"
#include "game/world/MapData.hpp"
#include "game/world/MapService.hpp"
#include "support/GameFixture.hpp"
#include "support/RenderFixture.hpp"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float kSecondsPerHour = 15.0f;

// Where the clock puts the sky and the planet (local y) at hour h with the shipped scene: the
// sky top at 0, lowest (-25) at midnight; the planet top at 6.25 at noon and midnight, lowest
// (-6.25) at 6 and 18.
float SkyYAt(float h) {
    return h <= 12.0f ? -25.0f + 25.0f * h / 12.0f : -25.0f * (h - 12.0f) / 12.0f;
}
float PlanetYAt(float h) {
    float q = std::fmod(h, 12.0f) / 6.0f;
    float down = q <= 1.0f ? q : 2.0f - q;
    return 6.25f - 12.5f * down;
}

class DayNightTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartOnGround();
    }

    // A saved sandbox world at `day`, `seconds` into it, stored before the game starts.
    void StartWithSavedWorld(int day, float seconds) {
        StopGame();
        MapData record;
        record.sandBoxDay = day;
        record.sandBoxTime = seconds;
        StoreText("MapData", record.ToJson().dump());
        StartOnGround();
    }

    // The player stands at the origin and does not starve, so a long sandbox game is not lost.
    void StartOnGround() {
        StartGame();
        GroundUnderPlayer();
        Manager<PlayerManager>()->surviveDamage = 0.0f;
    }

    GameService* game() { return Service<GameService>(); }
    BackGroupManager* clock() { return Manager<BackGroupManager>(); }
    GameObject* sky() { return clock()->backGroupRoot.Get(); }
    GameObject* planet() { return clock()->planetRoot.Get(); }
    float Hour() { return clock()->GetThatDayTime(); }
    void RunHours(float hours) { RunSeconds(hours * kSecondsPerHour); }

    // Sky and planet stand where the clock's hour says.
    void ExpectInPhase(const std::string& when) {
        const float h = Hour();
        EXPECT_NEAR(sky()->localPosition().y, SkyYAt(h), 0.02f) << when << " at " << h;
        EXPECT_NEAR(planet()->localPosition().y, PlanetYAt(h), 0.02f) << when << " at " << h;
    }
    // Runs `hours` in steps of `step` hours, checking the phase after each.
    void ExpectInPhaseFor(float hours, float step, const std::string& when) {
        for (float done = 0.0f; done < hours - 1e-3f; done += step) {
            RunHours(step);
            ExpectInPhase(when);
        }
    }
    void ExpectAtRest(const std::string& when) {
        EXPECT_EQ(sky()->localPosition(), (Vector3{0, 0, 0})) << when;
        EXPECT_EQ(planet()->localPosition(), (Vector3{0, 0, 0})) << when;
        EXPECT_FALSE(clock()->sun->enabled()) << when;
        EXPECT_FALSE(clock()->moon->enabled()) << when;
    }
};

}  // namespace

TEST_F(DayNightTest, ANewSandboxWorldStartsOnDayOneAtNoonAndNightFallsNinetySecondsIn) {
    // Before any sandbox frame the hour is 0: night, and nothing of the sky's decoration shows.
    EXPECT_FALSE(clock()->isDay());
    EXPECT_FALSE(clock()->sun->enabled());
    EXPECT_FALSE(clock()->moon->enabled());

    game()->GameProcessing(true);
    EXPECT_EQ(clock()->GetTotalDay(), 1);
    EXPECT_FLOAT_EQ(Hour(), 12.0f);
    EXPECT_FLOAT_EQ(clock()->GetTotalTime(), 180.0f);
    ExpectInPhase("at the start");
    Frames(1);
    EXPECT_TRUE(clock()->isDay());
    EXPECT_TRUE(clock()->sun->enabled());
    EXPECT_FALSE(clock()->moon->enabled());

    RunSeconds(89.5);
    EXPECT_TRUE(clock()->isDay());
    EXPECT_TRUE(clock()->IsPlanetDown());
    EXPECT_TRUE(clock()->IsSkyDown());
    ExpectInPhase("just before 18:00");
    RunSeconds(1.0);
    EXPECT_FALSE(clock()->isDay());
    EXPECT_FALSE(clock()->sun->enabled());
    EXPECT_TRUE(clock()->moon->enabled());
    EXPECT_FALSE(clock()->IsPlanetDown());
    ExpectInPhase("just after 18:00");
}

TEST_F(DayNightTest, SixAndEighteenOClockAreNight) {
    struct Case {
        float hour;
        bool day;
    };
    const Case cases[] = {{0.0f, false}, {5.99f, false}, {6.0f, false},  {6.01f, true},
                          {12.0f, true}, {17.99f, true}, {18.0f, false}, {23.9f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(BackGroupManager::IsDayHour(c.hour), c.day) << c.hour;
    }
}

TEST_F(DayNightTest, SleepingOnDayThreeWakesOnDayFourAtSeven) {
    for (float bedtime : {2.0f, 22.0f}) {
        StartWithSavedWorld(3, bedtime * kSecondsPerHour);
        game()->GameProcessing(true);
        Frames(1);
        ASSERT_EQ(clock()->GetTotalDay(), 3) << bedtime;
        ASSERT_FALSE(clock()->isDay()) << bedtime;

        clock()->SetTime(7.0f);
        EXPECT_EQ(clock()->GetTotalDay(), 4) << bedtime;
        EXPECT_FLOAT_EQ(clock()->GetTotalTime(), 105.0f) << bedtime;
        ExpectInPhase("woken");
        // The hour the sun follows is the last clock step's until the next frame.
        EXPECT_FALSE(clock()->isDay()) << bedtime;
        Frames(1);
        EXPECT_TRUE(clock()->isDay()) << bedtime;
        EXPECT_TRUE(clock()->sun->enabled()) << bedtime;
        // Through noon (where the one-off moves hand over to the loops) and into the evening.
        ExpectInPhaseFor(12.0f, 1.5f, "after sleeping");
    }
}

TEST_F(DayNightTest, AWorldRestoredAtFifteenContinuesInPhaseAndCrossesMidnight) {
    StartWithSavedWorld(2, 15.0f * kSecondsPerHour);
    game()->GameProcessing(true);
    EXPECT_EQ(clock()->GetTotalDay(), 2);
    EXPECT_FLOAT_EQ(Hour(), 15.0f);
    // Half way down the noon-to-18 leg; the sky a quarter of its way down.
    EXPECT_NEAR(planet()->localPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(sky()->localPosition().y, -6.25f, 1e-4f);
    EXPECT_EQ(planet()->localPosition().x, clock()->planetStartPosition.x);

    ExpectInPhaseFor(8.5f, 0.5f, "restored");
    EXPECT_EQ(clock()->GetTotalDay(), 2);
    RunHours(1.0f);  // 23:30 to 0:30
    EXPECT_EQ(clock()->GetTotalDay(), 3);
    EXPECT_GE(clock()->GetTotalTime(), 0.0f);
    EXPECT_NEAR(clock()->GetTotalTime(), 0.5f * kSecondsPerHour, 0.05f);
    ExpectInPhaseFor(12.0f, 1.0f, "the next morning");
    EXPECT_EQ(clock()->GetTotalDay(), 3);
}

TEST_F(DayNightTest, AClockJumpToNoonStartsBothAtTheirTopGoingDown) {
    game()->GameProcessing(true);
    clock()->SetTime(12.0f);
    EXPECT_NEAR(sky()->localPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(planet()->localPosition().y, 6.25f, 1e-4f);
    ExpectInPhaseFor(12.0f, 2.0f, "after a jump to noon");
}

TEST_F(DayNightTest, ARestoredTimeOutsideTheDayIsBroughtIntoIt) {
    struct Case {
        float saved;
        float time;
    };
    const Case cases[] = {{400.0f, 40.0f}, {-30.0f, 330.0f}, {360.0f, 0.0f}};
    for (const Case& c : cases) {
        StartWithSavedWorld(5, c.saved);
        game()->GameProcessing(true);
        EXPECT_EQ(clock()->GetTotalDay(), 5) << c.saved;
        EXPECT_NEAR(clock()->GetTotalTime(), c.time, 1e-3f) << c.saved;
        ExpectInPhaseFor(2.0f, 1.0f, "restored from " + std::to_string(c.saved));
    }
}

TEST_F(DayNightTest, ARevivedGameAfterASleepKeepsTheLoopsInPhase) {
    game()->GameProcessing(true);
    Frames(1);
    clock()->SetTime(7.0f);  // the move to noon takes 75 s
    RunSeconds(10.0);
    game()->GameFinished(false);
    Service<MapService>()->DeleteMapData();
    RunSeconds(5.0);
    game()->GameProcessing(true);
    EXPECT_EQ(clock()->GetTotalDay(), 1);
    EXPECT_FLOAT_EQ(Hour(), 12.0f);
    ExpectInPhaseFor(8.0f, 1.0f, "revived");
}

TEST_F(DayNightTest, AFinishedSandboxGameFreezesTheClockAndTheSunButNotTheSky) {
    game()->GameProcessing(true);
    RunSeconds(10.0);
    game()->GameFinished(false);
    const float time = clock()->GetTotalTime();
    const float skyY = sky()->localPosition().y;
    RunSeconds(100.0);  // past 18:00 of the clock that stopped
    EXPECT_FLOAT_EQ(clock()->GetTotalTime(), time);
    EXPECT_TRUE(clock()->isDay());
    EXPECT_TRUE(clock()->sun->enabled());
    EXPECT_LT(sky()->localPosition().y, skyY - 10.0f);
}

TEST_F(DayNightTest, LevelGamesNeverRunTheClockAndRestTheBackground) {
    game()->GameProcessing(true);
    RunSeconds(100.0);
    ASSERT_TRUE(clock()->moon->enabled());
    const float time = clock()->GetTotalTime();

    game()->GameProcessing(false);
    ExpectAtRest("a level started from a sandbox game");
    RunSeconds(30.0);
    ExpectAtRest("a level running");
    EXPECT_FLOAT_EQ(clock()->GetTotalTime(), time);
    EXPECT_FALSE(clock()->isDay());  // the last sandbox frame's hour
    game()->GameFinished(true);
    ExpectAtRest("a level won");

    game()->GameProcessing(true);
    RunSeconds(5.0);
    game()->GameNotStarted();
    ExpectAtRest("back at the menu");
    RunSeconds(5.0);
    ExpectAtRest("at the menu");
}

TEST_F(DayNightTest, TheBackgroundFollowsTheCameraWhileAGameIsOn) {
    GameObject* background = clock()->gameObject();
    const float z = background->position().z;
    // The camera goes only where the test sends it, not after the player.
    launcher().cameraController2D->RemoveAllCameraTargets();

    // At the menu it stays where it is.
    launcher().CaemraToTarget({3.0f, 2.0f});
    Frames(3);
    EXPECT_EQ(background->position(), (Vector3{0, 0, z}));

    game()->GameProcessing(false);
    Frames(3);
    EXPECT_EQ(background->position(), (Vector3{3, 2, z}));
    // Far off: there at once, whatever the smoothing.
    clock()->followSmooth = 1.0f;
    launcher().CaemraToTarget({40.0f, -10.0f});
    Frames(3);
    EXPECT_EQ(background->position(), (Vector3{40, -10, z}));

    // Near: a fifth of the way in one physics step at a rate of 10.
    clock()->followSmooth = 10.0f;
    launcher().CaemraToTarget({42.0f, -10.0f});
    std::vector<float> xs;
    engine::Disposable steps =
        engine::EveryFixedUpdate([&] { xs.push_back(background->position().x); });
    RunSeconds(1.0);
    steps.Dispose();
    ASSERT_GE(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 40.4f, 1e-4f);
    EXPECT_NEAR(xs[1], 40.72f, 1e-4f);
    EXPECT_NEAR(xs.back(), 42.0f, 1e-3f);
}

TEST_F(DayNightTest, TheSceneMayChooseTheEaseCurves) {
    const engine::Json node = engine::Json::parse(R"({"name": "Sky", "components": [
        {"type": "BackGroupManager", "planetMoveEase": "InOutSine", "dayMoveEase": "OutQuad"}]})");
    GameObject* object = scene().InstantiateDocument(node);
    auto* manager = object->GetComponent<BackGroupManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->planetMoveEase, engine::Ease::InOutSine);
    EXPECT_EQ(manager->dayMoveEase, engine::Ease::OutQuad);
    EXPECT_EQ(clock()->planetMoveEase, engine::Ease::Linear);
}

// What a player sees: a bright blue sky with the sun at noon, a dark one with the moon at night.
TEST_F(DayNightTest, TheSkyIsBrightBlueAtNoonAndDarkAtMidnight) {
    std::string error;
    auto renderer = engine::Renderer::CreateOffscreen(*eng, error);
    ASSERT_NE(renderer, nullptr) << error;
    game()->GameProcessing(true);
    // Only the sky is wanted in the picture, not the menu a player would have left.
    Manager<UIManager>()->CloseWindows<UI_Menu>();
    Frames(1);
    auto noon = renderer->Capture(error);
    ASSERT_NE(noon, nullptr) << error;
    RunHours(12.0f);
    auto midnight = renderer->Capture(error);
    ASSERT_NE(midnight, nullptr) << error;

    const int w = noon->w;
    const int h = noon->h;
    for (int y : {2, h / 2, h - 3}) {
        Rgba day = PixelAt(noon.get(), 2, y);
        EXPECT_GT(day.b, 200) << "noon, row " << y << ": " << day;
        EXPECT_TRUE(day.b > day.r && day.b >= day.g) << "noon, row " << y << ": " << day;
        Rgba night = PixelAt(midnight.get(), 2, y);
        EXPECT_LT(night.r + night.g + night.b, 200) << "midnight, row " << y << ": " << night;
    }
    // The light grows towards the horizon by day.
    EXPECT_GT(PixelAt(noon.get(), 2, h - 3).g, PixelAt(noon.get(), 2, 2).g);

    // The sun high on the right at noon, the moon in its place at midnight.
    engine::Camera* camera = launcher().mainCamera.Get();
    const Vector3 sunAt = clock()->sun->gameObject()->position();
    engine::Vector2 at = camera->WorldToScreenPoint({sunAt.x, sunAt.y});
    const int sx = static_cast<int>(at.x);
    const int sy = h - 1 - static_cast<int>(at.y);
    ASSERT_TRUE(sx > 0 && sx < w && sy > 0 && sy < h / 3) << at.x << " " << at.y;
    Rgba sun = PixelAt(noon.get(), sx, sy);
    EXPECT_GT(sun.r, 240) << sun;
    EXPECT_GT(sun.g, 200) << sun;
    EXPECT_LT(sun.b, 200) << sun;
    // The crescent lies left of the moon's centre.
    Rgba moon = PixelAt(midnight.get(), sx - 38, sy);
    EXPECT_GT(moon.r + moon.g + moon.b, 500) << moon;
}
