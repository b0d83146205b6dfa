/*
 * Follows creatures through their life: health and its bar, death and loot, chasing and wandering,
 * and the check that a creature leaving a level asks for. Plain creatures run the base class
 * alone, while scripted ones count their updates and attacks. Loot reaches the tests through a
 * callback set in SetUp, which notes the item's id, so a test clears that list before the draws it
 * wants to count. Game time moves only through the frame and second helpers, and many checks sit
 * just before and just after a time limit.
 */
#include <algorithm>
#include <cmath>

#include "game/core/GameService.hpp"
#include "game/core/PoolManager.hpp"
#include "game/creatures/CreatureFixture.hpp"
#include "game/data/ItemService.hpp"
#include "game/data/UserDataService.hpp"
#include "game/world/MapManager.hpp"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Counts the requests and does not pass them on to the base class, so a check has no effect on the
// game a test is running.
class CountingMapManager : public MapManager {
  public:
    int checks = 0;
    void CheckGameFinished() override { ++checks; }
};

class CreatureLifeTest : public CreatureFixture {
  protected:
    void SetUp() override {
        // Has to come first: it registers the scripted creature and starts the game, and the
        // service and the scene used below exist only after that.
        CreatureFixture::SetUp();
        items = Service<ItemService>();
        world = scene().CreateGameObject("World");
        items->mapRoot = world;
        // Called once for each piece, so a row with count 2 adds its id twice. Recycling the item
        // at once keeps the loops with thousands of draws from filling the scene.
        items->initDropItem = [this](GameObject* item, const ItemConfig* config) {
            dropped.push_back(config->ID);
            EXPECT_EQ(item->parent(), world);
            Manager<PoolManager>()->Recycle(item);
        };
    }
    // The type name replaces the behaviour class in the template's first component, and has to
    // match the class that Spawn looks up on the new object.
    OrganismBase* SpawnPlain(Vector3 at, const std::string& kind = "Shambler") {
        return Spawn<OrganismBase>(at, kind, "OrganismBase");
    }

    ItemService* items = nullptr;
    GameObject* world = nullptr;
    std::vector<int> dropped;
};

}  // namespace

TEST_F(CreatureLifeTest, HealthStaysBetweenZeroAndFullAndReportsDeathAtZero) {
    OrganismBase* c = SpawnPlain({0, 5, 0});
    ASSERT_FLOAT_EQ(c->CurrentHP(), 20.0f);  // the Shambler's tuning
    struct Step {
        float change;
        float hp;
        bool dead;
    };
    // Each row goes on from the one before: 20 - 5 is 15, +100 stops at 20, -19.5 leaves 0.5, and
    // -50 stops at 0. The result tells whether health is now zero, so healing from 0 to 3 gives
    // false again.
    const Step steps[] = {{-5, 15, false}, {100, 20, false}, {-19.5f, 0.5f, false},
                          {-50, 0, true},  {0, 0, true},     {3, 3, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(c->AddOnSubHP_OutIsDead(s.change), s.dead) << s.change;
        EXPECT_FLOAT_EQ(c->CurrentHP(), s.hp);
    }
}

TEST_F(CreatureLifeTest, TheBarShowsHealthShrinkingToItsLeftEndWhileHurtAndGoesAtFullOrDead) {
    OrganismBase* c = SpawnPlain({0, 5, 0});
    GameObject* bar = c->gameObject()->Find("HPBar");
    GameObject* fill = c->gameObject()->Find("HPBar/Fill");
    ASSERT_EQ(c->hpSpriteRoot.Get(), bar);
    ASSERT_EQ(c->hpSprite->gameObject(), fill);
    EXPECT_FALSE(bar->activeSelf());
    float full = c->hpSpriteStartWidth;
    ASSERT_GT(full, 0.0f);
    // The fill is scaled about its centre, so its left end is the position minus half the width.
    // At 15 of 20 health the width is 0.75 of full, and the centre must move left by 0.125 of full
    // to hold that end in place.
    float leftEnd = fill->localPosition().x - full * 0.5f;

    c->AddOnSubHP_OutIsDead(-5);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FLOAT_EQ(fill->localScale().x, 0.75f * full);
    EXPECT_FLOAT_EQ(fill->localPosition().x - fill->localScale().x * 0.5f, leftEnd);
    // Three times the ten seconds after which a full bar hides, so that time limit must not run
    // while the creature is hurt.
    RunSeconds(30);
    EXPECT_TRUE(bar->activeSelf()) << "still hurt, still showing";

    // Healed to full it shows the change for ten seconds.
    c->AddOnSubHP_OutIsDead(5);
    EXPECT_FLOAT_EQ(fill->localScale().x, full);
    // 9.5 seconds and then 1.0 more put the two checks on either side of the ten-second limit.
    RunSeconds(9.5);
    EXPECT_TRUE(bar->activeSelf());
    RunSeconds(1.0);
    EXPECT_FALSE(bar->activeSelf());

    c->AddOnSubHP_OutIsDead(-8);
    EXPECT_TRUE(bar->activeSelf());
    c->AddOnSubHP_OutIsDead(-12);
    EXPECT_FALSE(bar->activeSelf()) << "the dead wear no bar";
    EXPECT_FLOAT_EQ(fill->localScale().x, 0.0f);

    // Init puts a reused creature's bar back to full and hidden.
    c->Init();
    EXPECT_FALSE(bar->activeSelf());
    // A change of 0 leaves health alone but redraws the bar, so the full width shows that Init has
    // restored the health as well.
    c->AddOnSubHP_OutIsDead(0);
    EXPECT_FLOAT_EQ(fill->localScale().x, full);
}

TEST_F(CreatureLifeTest, WithoutABarHealthChangesAlone) {
    engine::Json doc = CreatureDocument("Shambler", "OrganismBase");
    // The document is a copy, so the template stays whole for other creatures. The bar object
    // stays in it too; only the two references to it are missing, which is why it can still be
    // found at the end.
    doc["components"][0].erase("hpSprite");
    doc["components"][0].erase("hpSpriteRoot");
    GameObject* go = scene().InstantiateDocument(doc);
    auto* c = go->GetComponent<OrganismBase>();
    c->Init();
    EXPECT_FALSE(c->AddOnSubHP_OutIsDead(-4));
    EXPECT_FLOAT_EQ(c->CurrentHP(), 16.0f);
    EXPECT_FALSE(go->Find("HPBar")->activeSelf());
}

TEST_F(CreatureLifeTest, DeathPlaysDieThenDropsAndReturnsToThePoolOnce) {
    PoolManager* pools = Manager<PoolManager>();
    // The pool may already hold idle creatures, so the checks compare with this count and not with
    // zero.
    size_t idleBefore = pools->IdleCount(ePoolType::Enemey_0);
    OrganismBase* c = SpawnPlain({3, 5, 0});
    // A row is id, weight and count. Init has to run again after the list changes, because it adds
    // up the weights that the draw uses.
    c->dropItems = {{301, 1000000, 2}};
    c->Init();
    c->inputDirction = {1, 0};
    c->desiredVelocity = {2, 0, 0};

    c->Dead(1);
    c->Dead(1);  // a second fatal hit in the same frame
    EXPECT_TRUE(c->isDead);
    EXPECT_EQ(c->inputDirction, (Vector2{}));
    EXPECT_EQ(c->desiredVelocity, (Vector3{}));
    ASSERT_TRUE(c->roleAnimator);
    EXPECT_EQ(c->roleAnimator->currentStateName(), "die");

    // The two waits lie on either side of one second: the loot and the return to the pool come
    // only after the die animation has had its time.
    RunSeconds(0.9);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(pools->IdleCount(ePoolType::Enemey_0), idleBefore);
    RunSeconds(0.2);
    // One draw of a row with count 2. Four entries would mean that the second Dead had dropped
    // loot too.
    EXPECT_EQ(dropped, (std::vector<int>{301, 301}));
    EXPECT_EQ(pools->IdleCount(ePoolType::Enemey_0), idleBefore + 1);
    EXPECT_EQ(c->gameObject()->name(), "Enemey_0");
    EXPECT_TRUE(c->body->isKinematic());
    EXPECT_EQ(c->comp, nullptr);

    // Long enough for a second delayed end to show itself, if the repeated call had started one.
    RunSeconds(2);
    EXPECT_EQ(dropped.size(), 2u);
    EXPECT_EQ(pools->IdleCount(ePoolType::Enemey_0), idleBefore + 1);
}

TEST_F(CreatureLifeTest, DropRowsWithoutLootOrCountDropNothing) {
    OrganismBase* c = SpawnPlain({0, 5, 0});
    struct Case {
        OrganismDropData row;
        size_t items;
    };
    // Each row weighs enough that the one "nothing" draw in a million never comes up.
    const Case cases[] = {{{-1, 1000000, 3}, 0},
                          {{301, 1000000, 0}, 0},
                          {{301, 1000000, 2}, 2},
                          {{307, 1000000, 1}, 1}};
    // The first two rows are drawn almost surely and still give nothing: one has the id -1, the
    // other the count 0.
    for (const Case& k : cases) {
        dropped.clear();
        c->dropItems = {k.row};
        c->Init();
        c->Drop();
        EXPECT_EQ(dropped.size(), k.items) << k.row.id << " x" << k.row.count;
    }
    // Without a list of its own a creature drops by its kind's table: the shambler's coins,
    // meat or ingot, never anything else.
    c->dropItems.clear();
    c->Init();
    // A draw may also give nothing, and the inner loop then has nothing to check. Twenty draws
    // make it likely that several outcomes are seen.
    for (int i = 0; i < 20; ++i) {
        dropped.clear();
        c->Drop();
        for (int id : dropped) {
            EXPECT_TRUE(id == 401 || id == 301 || id == 304) << id;
        }
    }
}

TEST_F(CreatureLifeTest, OneRowOfWeightThreeDropsThreeTimesInFour) {
    OrganismBase* c = SpawnPlain({0, 5, 0});
    c->dropItems = {{301, 3, 1}};
    c->Init();
    // The draw has one outcome more than the total weight, and that one gives nothing: 3 of 4
    // outcomes drop the item, which is 0.75. With a count of 1 the list grows by one for each hit,
    // and the tolerance is about four standard deviations for 4000 draws.
    ASSERT_EQ(c->dropTotalWeights, 3);
    dropped.clear();
    const int trials = 4000;
    for (int i = 0; i < trials; ++i) {
        c->Drop();
    }
    EXPECT_NEAR(static_cast<double>(dropped.size()) / trials, 0.75, 0.03);
}

TEST_F(CreatureLifeTest, TheWeightsPickRowsInOrder) {
    OrganismBase* c = SpawnPlain({0, 5, 0});
    // The weights add up to 100, so the chances are 50, 30 and 20 out of 101, and 1 in 101 is left
    // for nothing.
    c->dropItems = {{301, 50, 1}, {307, 30, 1}, {304, 20, 1}};
    c->Init();
    std::map<int, int> counts;
    const int trials = 6000;
    for (int i = 0; i < trials; ++i) {
        dropped.clear();
        c->Drop();
        // Key -1 collects the draws without loot. Every row has a count of 1, so the first entry
        // is the whole result.
        counts[dropped.empty() ? -1 : dropped[0]]++;
    }
    EXPECT_NEAR(counts[301] / double(trials), 50 / 101.0, 0.025);
    EXPECT_NEAR(counts[307] / double(trials), 30 / 101.0, 0.025);
    EXPECT_NEAR(counts[304] / double(trials), 20 / 101.0, 0.025);
}

// The bed takes 3 wool: a woolly gives about 0.8 a kill, now and then with its meat, so a
// sandbox player has a bed after a handful of the day's grazers.
TEST_F(CreatureLifeTest, AWoollyDropsWoolAndMeatByItsKindsTable) {
    OrganismBase* c = Spawn<OrganismBase>({0, 5, 0}, "Woolly", "OrganismBase");
    // With rows of its own the creature would not use its kind's table.
    ASSERT_TRUE(c->dropItems.empty());
    const int kills = 3000;
    int wool = 0;
    int meat = 0;
    int both = 0;
    for (int i = 0; i < kills; ++i) {
        dropped.clear();
        c->Drop();
        int w = static_cast<int>(std::count(dropped.begin(), dropped.end(), 307));
        int m = static_cast<int>(std::count(dropped.begin(), dropped.end(), 301));
        EXPECT_EQ(w + m, static_cast<int>(dropped.size())) << "only meat and wool";
        wool += w;
        meat += m;
        both += (w > 0 && m > 0) ? 1 : 0;
    }
    // These are pieces per kill and not chances, so the 1.19 for meat may lie above one. The last
    // check counts kills that gave both: one draw from a kind's table can bring two different
    // items.
    EXPECT_NEAR(wool / double(kills), 80 / 101.0, 0.05);
    EXPECT_NEAR(meat / double(kills), 120 / 101.0, 0.06);
    EXPECT_NEAR(both / double(kills), 60 / 101.0, 0.04);
}

TEST_F(CreatureLifeTest, HooksStopOnlyForTheDeadOutsideARunningGame) {
    auto* c = Spawn({0, 5, 0});
    Frames(3);
    EXPECT_GT(c->updates, 0);
    // Set directly, because Dead would also start the delayed drop and the return to the pool.
    c->isDead = true;
    int before = c->updates;
    Frames(3);
    EXPECT_EQ(c->updates, before);

    // The creature is still dead, yet its update runs in each of the three frames: being dead
    // stops the hooks only while no game is running.
    Service<GameService>()->GameProcessing(true);
    Frames(3);
    EXPECT_EQ(c->updates, before + 3);
}

TEST_F(CreatureLifeTest, TheAttackCooldownCountsDownEachFrame) {
    OrganismBase* c = SpawnPlain({0, 5, 0});
    c->attackCDTime = 1;
    RunSeconds(0.5);
    EXPECT_NEAR(c->attackCDTime, 0.5f, 0.02f);
}

TEST_F(CreatureLifeTest, AHostileFollowsWithinVigilanceAndLetsGoBeyondTheFollowRadius) {
    auto* c = Spawn({0, 50, 0});
    c->body->SetGravityScale(0);
    // Distances are measured from the creature's centre and not from its position, so the targets
    // are placed from that point.
    Vector3 centre = c->gameObject()->position() + c->roleCenterUpOffset;
    struct Step {
        float distance;
        bool following;
        bool wanders;  // this frame's move comes from wandering, at the new state's speed
        float speed;   // desired x when it does not
    };
    // Walked in this order: the state carries from one row to the next.
    const Step steps[] = {{6, false, true, 0},    {4.9f, true, true, 0},    {4.9f, true, false, 4},
                          {9.9f, true, false, 4}, {10.5f, false, false, 2}, {6, false, true, 0},
                          {-3, true, true, 0},    {-3, true, false, -4}};
    // Following starts somewhere between 6 and 4.9 and ends between 9.9 and 10.5, so a target at a
    // distance of 6 gives no start but would not end a chase either. The move is chosen by the
    // state from before the call: at 4.9 the creature still wanders for one call and then runs at
    // 4, and at 10.5 it takes one last step towards the target at walking speed 2.
    for (const Step& s : steps) {
        Vector2 input{};
        c->EnemyActionUpdate(centre + Vector3{s.distance, 0, 0}, input);
        EXPECT_EQ(c->isFollowing, s.following) << s.distance;
        if (s.wanders) {
            float speed = s.following ? c->maxRunSpeed : c->maxWalkSpped;
            EXPECT_FLOAT_EQ(std::fabs(c->desiredVelocity.x), std::fabs(input.x) * speed);
        } else {
            EXPECT_FLOAT_EQ(c->desiredVelocity.x, s.speed) << s.distance;
            EXPECT_FALSE(c->isRandomMoveing);
        }
    }
    EXPECT_EQ(c->attacks, 0);
}

TEST_F(CreatureLifeTest, WithinTheAttackRadiusAHostileStandsAndAttacks) {
    auto* c = Spawn({0, 50, 0});
    Vector3 centre = c->gameObject()->position() + c->roleCenterUpOffset;
    c->isFollowing = true;
    // The target is about 0.67 away. Three calls make three attacks, so this method does not wait
    // for the cooldown itself.
    for (int i = 0; i < 3; ++i) {
        Vector2 input{};
        c->EnemyActionUpdate(centre + Vector3{0.6f, 0.3f, 0}, input);
        EXPECT_EQ(input.x, 0.0f);
        EXPECT_EQ(c->desiredVelocity.x, 0.0f);
    }
    EXPECT_EQ(c->attacks, 3);
    EXPECT_TRUE(c->isFollowing);
    c->isDead = true;
    // A start value other than zero shows that the call clears the input of a dead creature. The
    // target is in reach, so only being dead stops the attack.
    Vector2 input{7, 7};
    c->EnemyActionUpdate(centre, input);
    EXPECT_EQ(input, (Vector2{}));
    EXPECT_EQ(c->attacks, 3);
}

TEST_F(CreatureLifeTest, FallingOutOfALevelDestroysTheCreatureButNotInTheSandbox) {
    for (bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "sandbox" : "level");
        Service<GameService>()->GameProcessing(sandbox);
        auto* c = Spawn({0, -16, 0});
        // The reference turns null when the object is destroyed, while the plain pointer would
        // dangle. After the call only the reference may be used.
        engine::Ref<GameObject> go = c->gameObject();
        c->body->SetGravityScale(0);
        Vector2 input{};
        // The target is far out of reach, so what happens comes from the height alone.
        c->EnemyActionUpdate({100, 0, 0}, input);
        EXPECT_EQ(go.Get() == nullptr, !sandbox);
        if (go) {
            engine::Destroy(go.Get());
        }
        Frames(1);
    }
}

TEST_F(CreatureLifeTest, LeavingALevelGameAsksTheMapManagerHalfASecondLater) {
    GroundUnderPlayer();
    enum class Leave { Recycle, Destroy };
    enum class Meanwhile { Nothing, NextLevel, GameOver };
    struct Case {
        const char* name;
        bool processing;
        bool sandbox;
        Leave leave;
        Meanwhile meanwhile;
        int checks;
    };
    const Case cases[] = {
        {"recycled in a level game", true, false, Leave::Recycle, Meanwhile::Nothing, 1},
        {"destroyed in a level game", true, false, Leave::Destroy, Meanwhile::Nothing, 1},
        {"the level changed meanwhile", true, false, Leave::Recycle, Meanwhile::NextLevel, 0},
        {"the game ended meanwhile", true, false, Leave::Recycle, Meanwhile::GameOver, 0},
        {"sandbox", true, true, Leave::Recycle, Meanwhile::Nothing, 0},
        {"no game", false, false, Leave::Destroy, Meanwhile::Nothing, 0},
    };
    GameService* game = Service<GameService>();
    UserDataService* user = Service<UserDataService>();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.processing) {
            game->GameProcessing(k.sandbox);
        } else {
            game->GameNotStarted();
        }
        // A new manager for each case starts its count at zero.
        auto* map = scene().CreateGameObject("Map")->AddComponent<CountingMapManager>();
        OrganismBase* c = SpawnPlain({0, 5, 0});
        c->mapManager = map;
        int level = user->GetLevel();
        if (k.leave == Leave::Recycle) {
            c->OnRecycle();
            // The level is noted at the moment of leaving, so the delayed check can tell that
            // another level has begun since. -1 means that no check is wanted.
            EXPECT_EQ(c->checkLevel, k.processing && !k.sandbox ? level : -1);
        } else {
            // The creature is gone long before the half second is over and the check still comes,
            // so the wait cannot depend on the creature being alive.
            engine::Destroy(c->gameObject());
        }
        // 0.4 seconds and then 0.2 more put the checks on either side of the half second; the
        // change of level or game state falls in between.
        RunSeconds(0.4);
        EXPECT_EQ(map->checks, 0);
        if (k.meanwhile == Meanwhile::NextLevel) {
            user->userData.level = level + 1;
        } else if (k.meanwhile == Meanwhile::GameOver) {
            game->GameFinished(false);
        }
        RunSeconds(0.2);
        EXPECT_EQ(map->checks, k.checks);
        // Puts the level back, so a case that changed it does not affect the next one.
        user->userData.level = level;
        engine::Destroy(map->gameObject());
    }
}

TEST_F(CreatureLifeTest, AWanderingCreaturePicksAColumnPausesAndGivesUpOnAWall) {
    Floor(-10, 10);
    // A pen one column wide: every target but its own column is out of reach.
    for (int y = 1; y <= 4; ++y) {
        Block(-1, static_cast<float>(y));
        Block(1, static_cast<float>(y));
    }
    auto* c = Spawn({0, 0.5f, 0});
    c->wander = true;
    // The first updates choose the target: a whole column from -5 to 4.
    Frames(2);
    ASSERT_TRUE(c->isRandomMoveing);
    float target = c->randomMoveTarget.x;
    EXPECT_EQ(target, std::round(target));
    EXPECT_GE(target, -5.0f);
    EXPECT_LT(target, 5.0f);

    // Walk frames until the creature either reached its column (pause) or gave up.
    bool gaveUp = false;
    bool paused = false;
    // 720 frames are more than the ten seconds after which a creature gives up. The target is
    // random, so both ends are accepted: its own column leads to a pause, a column behind the wall
    // to giving up.
    for (int i = 0; i < 60 * 12 && !gaveUp && !paused; ++i) {
        Frames(1);
        paused = c->idleDurction > 0;
        gaveUp = !c->isRandomMoveing && c->idleDurction <= 0;
    }
    if (paused) {
        EXPECT_GE(c->idleDurction, 0.9f);
        EXPECT_LE(c->idleDurction, c->randomIdleMaxDurction);
        EXPECT_EQ(c->input, (Vector2{}));
    } else {
        ASSERT_TRUE(gaveUp);
        // The time spent on the old target stays readable until the next one is chosen, which sets
        // it back to near zero.
        EXPECT_GT(c->randomMoveDurction, 10.0f);
        Frames(1);  // a new target at once, no pause
        EXPECT_TRUE(c->isRandomMoveing);
        EXPECT_LT(c->randomMoveDurction, 0.1f);
    }
}

TEST_F(CreatureLifeTest, QuittingDuringALevelWithCreaturesAliveEndsCleanly) {
    // In a level game a creature that is destroyed asks for a delayed check, so stopping the game
    // with three alive runs that path while everything is being taken down. Losing 1 of 20 health
    // leaves them alive with their bars showing.
    Service<GameService>()->GameProcessing(false);
    for (float x : {0.0f, 2.0f, 4.0f}) {
        SpawnPlain({x, 5, 0})->AddOnSubHP_OutIsDead(-1);
    }
    Frames(5);
    StopGame(true);
    EXPECT_EQ(GameLanuncher::Ins(), nullptr);
}
