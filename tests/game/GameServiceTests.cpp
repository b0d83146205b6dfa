/*
 * Checks GameService inside a running game: how it formats time, publishes its states, counts
 * seconds, sends page events and draws creatures. The main fixture starts the game first and
 * subscribes afterwards, so its list holds only the states that a test itself brings about. Tests
 * of failing or unreadable spawn settings need to act before the settings load, so they use a
 * fixture that leaves the start to them. The time formatter is static and is tested without a
 * game.
 */
#include "game/core/GameService.hpp"

#include <map>

#include "game/core/PoolManager.hpp"
#include "game/data/UserDataService.hpp"
#include "support/GameFixture.hpp"

using engine::LogCapture;

TEST(FloatToTimeTest, FormatsSecondsInEveryFormat) {
    struct Case {
        float seconds;
        const char* format;
        const char* expected;
    };
    // 125.5 seconds is 2 minutes and 5.5 seconds. Formats without minutes drop the 2 and print a
    // colon before the fraction, so "00.0" gives "05:5"; formats with minutes keep the point, as
    // in "2:05.5". A negative time reads as zero, and an unknown format gives "error".
    const Case cases[] = {
        {125.5f, "00.0", "05:5"},
        {125.5f, "#0.0", "5:5"},
        {125.5f, "00.00", "05:50"},
        {125.5f, "00.000", "05:500"},
        {125.5f, "#00.000", "05:500"},
        {125.5f, "#0:00", "2:05"},
        {125.5f, "#00:00", "02:05"},
        {125.5f, "0:00.0", "2:05.5"},
        {125.5f, "#0:00.0", "2:05.5"},
        {125.5f, "0:00.00", "2:05.50"},
        {125.5f, "#0:00.00", "2:05.50"},
        {125.5f, "0:00.000", "2:05.500"},
        {125.5f, "#0:00.000", "2:05.500"},
        // Minutes are not capped at 59 and grow past two digits.
        {3600.0f, "#00:00", "60:00"},
        {59.0f, "#00:00", "00:59"},
        {6000.0f, "#0:00", "100:00"},
        {0.0f, "#0.0", "0:0"},
        // The fraction is read from the float as stored.
        {2.3f, "0:00.0", "0:02.3"},
        {61.25f, "0:00.00", "1:01.25"},
        {-4.0f, "#00:00", "00:00"},
        {5.0f, "mm:ss", "error"},
        {5.0f, "", "error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameService::FloatToTime(c.seconds, c.format), c.expected)
            << c.seconds << " as " << c.format;
    }
}

class GameServiceTest : public GameFixture {
  protected:
    // The order matters: the services are looked up only once the game has started, and the
    // subscription needs the service.
    void SetUp() override {
        GameFixture::SetUp();
        StartGame();
        game = Service<GameService>();
        user = Service<UserDataService>();
        sub = game->SubOnGameStateChange().Subscribe(
            [this](const eGameState& s) { published.push_back(s); });
    }
    void TearDown() override {
        // Ends the subscription while the game that publishes to it is still up; its callback
        // writes into this fixture.
        sub.Dispose();
        GameFixture::TearDown();
    }
    GameService* game = nullptr;
    UserDataService* user = nullptr;
    engine::Disposable sub;
    // Every published state in order, repeats included.
    std::vector<eGameState> published;
};

TEST_F(GameServiceTest, StartsNotStartedWithoutPublishingAndLoadsSpawnSettings) {
    EXPECT_TRUE(game->IsNotStarted());
    EXPECT_TRUE(published.empty());
    const OrganismAssetConfigs& c = game->organismConfigs;
    EXPECT_EQ(c.monsterCycle, 45);
    // A kind's share of this list is its chance of being drawn: Enemey_0 fills three of the five
    // places.
    EXPECT_EQ(c.monsters,
              (std::vector<ePoolType>{ePoolType::Enemey_0, ePoolType::Enemey_0, ePoolType::Enemey_0,
                                      ePoolType::Enemey_1, ePoolType::Enemey_2}));
    EXPECT_EQ(c.neutralOrganisms, std::vector<ePoolType>{ePoolType::Neutral_0});
    EXPECT_EQ(c.cycleCreateNeutralOrganismrCount, 2);
    EXPECT_EQ(c.maxNeutralOrganismCount, 10);
}

// The second result must neither turn the loss into a win nor publish Finished again.
TEST_F(GameServiceTest, OnlyTheFirstFinishOfAGameCounts) {
    game->GameProcessing(false);
    game->GameFinished(false);
    game->GameFinished(true);
    EXPECT_FALSE(game->isWin);
    EXPECT_EQ(published, (std::vector<eGameState>{eGameState::Processing, eGameState::Finished}));
    // A rebirth continues the finished game; the next result counts again.
    game->GameProcessing(true);
    game->GameFinished(true);
    EXPECT_TRUE(game->isWin);
    // The argument of GameProcessing chooses the mode, so going on with true has made this a
    // sandbox game.
    EXPECT_TRUE(game->isSandBox);
}

TEST_F(GameServiceTest, EveryEntryIsPublishedAndLateSubscribersGetOnlyLaterChanges) {
    game->GameProcessing(false);
    std::vector<eGameState> late;
    engine::Disposable lateSub =
        game->SubOnGameStateChange().Subscribe([&](const eGameState& s) { late.push_back(s); });
    EXPECT_TRUE(late.empty());
    game->GameProcessing(false);
    game->GameNotStarted();
    game->GameNotStarted();
    EXPECT_EQ(late, (std::vector<eGameState>{eGameState::Processing, eGameState::NotStarted,
                                             eGameState::NotStarted}));
    // Entering the state the game is already in is published too: four calls give four entries, of
    // which the late subscriber saw the last three.
    EXPECT_EQ(published.size(), 4u);
    lateSub.Dispose();
}

TEST_F(GameServiceTest, ClockCountsWholeSecondsOfScaledTimeWhileProcessing) {
    GroundUnderPlayer();
    RunSeconds(3);
    EXPECT_EQ(game->gameTime, 0.0f) << "no game running";
    game->GameProcessing(false);
    // 59.5 seconds read as 59, because the clock moves in whole seconds.
    RunSeconds(59.5);
    EXPECT_EQ(game->gameTime, 59.0f);
    EXPECT_EQ(game->GetGameFinishTime(), "00:59");

    // The scale is static, so it has to go back to 1 below; otherwise the next second would not be
    // counted either.
    engine::Time::SetTimeScale(0.0f);
    RunSeconds(10);
    EXPECT_EQ(game->gameTime, 59.0f) << "the pause window holds the clock";
    engine::Time::SetTimeScale(1.0f);
    RunSeconds(1);
    EXPECT_EQ(game->gameTime, 60.0f);

    game->GameFinished(true);
    RunSeconds(5);
    EXPECT_EQ(game->gameTime, 60.0f);
    game->GameProcessing(false);
    EXPECT_EQ(game->gameTime, 0.0f);
}

// The first and later entries of a mode send different pages: page001 then page003 for levels,
// page002 then page004 for the sandbox. Only level entries add the level's number, padded to three
// digits, so 7 becomes 007.
TEST_F(GameServiceTest, StartingGamesSendsPageEventsAndResetsTheTutorial) {
    UserData& record = user->userData;
    record.level = 7;
    record.guideStep = 3;
    game->GameProcessing(false);
    EXPECT_EQ(record.guideStep, 1);
    game->GameProcessing(false);
    game->GameProcessing(true);
    game->GameProcessing(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"page001", "level_in_007", "page003",
                                                  "level_in_007", "page002", "page004"}));
    EXPECT_FALSE(record.firstEnterLevel);
    EXPECT_FALSE(record.firstEnterSandbox);

    // Once the guide is complete, starting a level leaves its step alone; before that, step 3 went
    // back to 1.
    record.guideComplete = true;
    record.guideStep = 5;
    game->GameProcessing(false);
    EXPECT_EQ(record.guideStep, 5);
}

TEST_F(GameServiceTest, RandomCreaturesComeFromTheConfiguredKindsAtThePosition) {
    engine::GameObject* parent = engine::CreateGameObject("monsterRoot");
    // The parent stands away from the origin so that a position wrongly applied as local would
    // show: (10, -2) would come out as (13, 2).
    parent->SetPosition({3.0f, 4.0f, 0.0f});
    std::map<ePoolType, int> drawn;
    for (int i = 0; i < 400; ++i) {
        engine::GameObject* creature = game->GetRandomMonster(parent, {10.0f, -2.0f, 0.0f});
        ASSERT_NE(creature, nullptr);
        EXPECT_EQ(creature->parent(), parent);
        EXPECT_EQ(creature->position(), (engine::Vector3{10.0f, -2.0f, 0.0f}));
        ++drawn[creature->GetComponent<PoolObject>()->poolType];
        // The kind is read before this, while the creature is still in use. Giving each one back
        // keeps 400 draws from leaving 400 creatures in the scene.
        Manager<PoolManager>()->Recycle(creature);
    }
    EXPECT_EQ(drawn.size(), 3u);
    // Enemey_0 is listed three times in five: about three in five draws.
    EXPECT_NEAR(drawn[ePoolType::Enemey_0], 240, 40);
    // One place in five makes 400 / 5 = 80 expected draws. Both margins are about four standard
    // deviations wide, so chance alone will rarely fail the test.
    EXPECT_NEAR(drawn[ePoolType::Enemey_1], 80, 35);

    engine::GameObject* neutral = game->GetRandomNeutralOrganisms(parent, {});
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->GetComponent<PoolObject>()->poolType, ePoolType::Neutral_0);

    LogCapture log;
    // With no kinds to choose from, the draw must report an error and return null, which callers
    // have to expect.
    game->organismConfigs.monsters.clear();
    EXPECT_EQ(game->GetRandomMonster(parent, {}), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Creature settings offer no kind to spawn"));
}

// Does not start the game in SetUp, so a test can spoil the settings first.
class GameServiceLoadTest : public GameFixture {};

TEST_F(GameServiceLoadTest, FailedSpawnSettingsAreRetriedUntilTheyLoad) {
    LogCapture log;
    CreateEngine();
    // Has to stand between the two calls: the asset loader exists once the engine is created, and
    // the failures must be set before the scene loads.
    eng->assets().FailNext("OrganismAssetConfigs", 3);
    LoadScene();
    ASSERT_TRUE(RunUntilStarted());
    // Three failures give three retries and then a single success; the value 6 below shows that
    // real settings arrived.
    EXPECT_EQ(log.Count("下载资源失败 重试中"), 3u);
    EXPECT_EQ(log.Count("加载 OrganismAssetConfigs 完毕"), 1u);
    EXPECT_EQ(Service<GameService>()->organismConfigs.maxMonsterCount, 6);
}

TEST_F(GameServiceLoadTest, UnreadableSpawnSettingsStartTheGameWithoutCreatures) {
    WriteAsset("tables/OrganismAssetConfigs.json", "{ broken");
    LogCapture log;
    StartGame();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Creature settings malformed: tables/OrganismAssetConfigs.json"));
    // No kinds were loaded, so the call returns null before a parent is needed.
    EXPECT_EQ(Service<GameService>()->GetRandomMonster(nullptr, {}), nullptr);
}
