/*
 * Drives the engine frame by frame and checks what runs, how often and in what order. The order
 * tests have modules, components and callbacks append words to one shared trace, then compare the
 * whole trace with an expected list. The others count steps, ticks and messages under scaled, long
 * or repeated frames. The last two tests need no engine and check the range limits and seeding of
 * the random generator.
 */
#include <string>
#include <vector>

#include "engine/core/Random.hpp"
#include "engine/scene/Component.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

namespace {

// Points at the running fixture's trace. While it is null, Trace drops what it is given, so hooks
// that fire outside a FrameOrderTest body are harmless.
std::vector<std::string>* gTrace = nullptr;

void Trace(const std::string& what) {
    if (gTrace) {
        gTrace->push_back(what);
    }
}

class TracingModule : public EngineModule {
  public:
    void FixedStep(float dt) override {
        // The comparison is exact: a step of any other length shows up in the trace as "bad-dt"
        // and fails the order check.
        Trace(dt == Engine::kFixedDeltaTime ? "physics" : "bad-dt");
    }
    void LateUpdate() override { Trace("late"); }
    void Render() override { Trace("render"); }
};

class TracingComponent : public Component {
  public:
    TracingComponent() {
        WantUpdate();
        WantFixedUpdate();
    }
    void Update() override { Trace("update-hook"); }
    void FixedUpdate() override { Trace("fixed-hook"); }
    void OnDestroy() override { Trace("destroyed"); }
};

// Asks for its hooks from Awake, or later from its first update, as game components do.
class LateAskingComponent : public Component {
  public:
    bool askInAwake = true;
    void Awake() override {
        if (askInAwake) {
            WantUpdate();
            WantFixedUpdate();
        }
    }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
    void Ask() {
        WantUpdate();
        WantFixedUpdate();
    }
    int updates = 0;
    int fixedUpdates = 0;
};

class FrameOrderTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        gTrace = &trace;
    }
    void TearDown() override {
        // Cleared before the base teardown, so hooks fired while that runs aren't recorded and the
        // pointer never outlives the vector.
        gTrace = nullptr;
        EngineFixture::TearDown();
    }
    std::vector<std::string> trace;
};

}  // namespace

TEST_F(FrameOrderTest, OneFrameRunsItsStagesInOrder) {
    eng->AddModule(std::make_unique<TracingModule>());
    scene().CreateGameObject("tracer")->AddComponent<TracingComponent>();
    Disposable fixed = EveryFixedUpdate([] { Trace("fixed-stream"); });
    Disposable update = EveryUpdate([] { Trace("update-stream"); });
    Disposable timer = Timer(0.0f, [] { Trace("timer"); });
    eng->tweens().To(0, 1, 1, [](float) { Trace("tween"); });
    eng->assets().LoadAssetAsync("ItemConfigs", [](bool, const Asset&) { Trace("asset"); });
    eng->PostMessage("tracer", "nobody-listens");

    // 0.04 s is exactly two fixed steps.
    eng->RunFrame(0.04);

    // Both fixed steps finish, each as stream, hook, physics, before the asset callback and the
    // per-frame updates. The posted message has no handler and adds no entry.
    std::vector<std::string> expected = {
        "fixed-stream",  "fixed-hook",  "physics", "fixed-stream", "fixed-hook", "physics", "asset",
        "update-stream", "update-hook", "timer",   "tween",        "late",       "render"};
    EXPECT_EQ(trace, expected);
}

TEST_F(EngineFixture, HooksAskedForFromAwakeOrLaterRunOncePerFrameAndStep) {
    auto* fromAwake = CreateGameObject("a")->AddComponent<LateAskingComponent>();
    auto* later = CreateGameObject("b")->AddComponent<LateAskingComponent>();
    later->askInAwake = false;
    later->Ask();
    later->Ask();        // asking twice changes nothing
    eng->RunFrames(10);  // 1/6 s: 8 fixed steps of 0.02 s
    // Exact counts catch double registration: if a second Ask subscribed again, the later
    // component would reach 20 updates instead of 10.
    for (auto* c : {fromAwake, later}) {
        EXPECT_EQ(c->updates, 10);
        EXPECT_EQ(c->fixedUpdates, 8);
    }
}

TEST_F(FrameOrderTest, DestroyedObjectsAreFreedAfterLateUpdate) {
    eng->AddModule(std::make_unique<TracingModule>());
    GameObject* go = scene().CreateGameObject("doomed");
    go->AddComponent<TracingComponent>();
    Disposable update = EveryUpdate([go] { Destroy(go); });
    // A zero-length frame runs no fixed step, which keeps "physics" and "fixed-hook" out of the
    // trace. The update stream runs before the update hooks, so the object is already destroyed
    // when its own hook would be due.
    eng->RunFrame(0.0);
    // The hook of a component destroyed earlier in the frame no longer runs.
    std::vector<std::string> expected = {"destroyed", "late", "render"};
    EXPECT_EQ(trace, expected);
}

struct TimeScaleCase {
    float scale;
    int frames;
    int expectedSteps;
    int expectedTicks;  // of a 0.1 s interval
};

class TimeScaleTest : public EngineFixture, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(TimeScaleTest, ScalesFixedStepsTimersAndTweens) {
    const TimeScaleCase& c = GetParam();
    int steps = 0;
    int ticks = 0;
    float tweened = 0.0f;
    Disposable a = EveryFixedUpdate([&] { ++steps; });
    Disposable b = Interval(0.1f, [&] { ++ticks; });
    eng->tweens().To(0.0f, 1.0f, 1.0f, [&](float v) { tweened = v; }).SetEase(Ease::Linear);
    eng->SetTimeScale(c.scale);
    for (int i = 0; i < c.frames; ++i) {
        eng->RunFrame(1.0 / 60.0);
    }
    EXPECT_EQ(steps, c.expectedSteps);
    EXPECT_EQ(ticks, c.expectedTicks);
    // The tween lasts one second from 0 to 1 with linear easing, so its value equals the scaled
    // time elapsed: at scale 0.5, 60 frames give 0.5. The minimum holds the expectation at the
    // tween's end value.
    EXPECT_NEAR(tweened, std::min(1.0f, c.scale * c.frames / 60.0f), 1e-3f);
}

// Sixty frames make one real second. At half scale that is 0.5 s of game time: 25 steps of 0.02 s
// and 5 ticks of 0.1 s. At zero nothing advances, though frames still run.
INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(TimeScaleCase{1.0f, 60, 50, 10},
                                           TimeScaleCase{0.5f, 60, 25, 5},
                                           TimeScaleCase{0.0f, 60, 0, 0}));

TEST_F(EngineFixture, LongFramesAreCappedAtAThirdOfASecond) {
    int steps = 0;
    Disposable a = EveryFixedUpdate([&] { ++steps; });
    eng->RunFrame(5.0);
    EXPECT_FLOAT_EQ(eng->deltaTime(), 1.0f / 3.0f);
    // A third of a second holds 16 whole steps of 0.02 s (0.32 s); the remainder is too short for
    // a seventeenth.
    EXPECT_EQ(steps, 16);
}

TEST_F(EngineFixture, MessagesArriveAtTheStartOfTheNextFrame) {
    class Receiver : public Component {
      public:
        Receiver() {
            AddMessageHandler("ping", [this] { ++pings; });
        }
        int pings = 0;
    };
    auto* r = scene().CreateGameObject("receiver")->AddComponent<Receiver>();
    LogCapture log;
    eng->PostMessage("receiver", "ping");
    eng->PostMessage("nobody", "ping");
    EXPECT_EQ(r->pings, 0);
    eng->RunFrame();
    EXPECT_EQ(r->pings, 1);
    // A message to an object that doesn't exist is reported as an error naming target and message,
    // and doesn't stop delivery to the real receiver.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nobody.ping"));
}

TEST(RandomTest, IntegerRangesAreHalfOpenAndFloatRangesClosed) {
    Random::InitState(42);
    bool sawMin = false;
    bool sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawMin |= v == 3;
        sawMaxMinusOne |= v == 5;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    // With three possible values and 2000 draws, both ends of the integer range are sure to turn
    // up in practice, and the fixed seed makes the outcome repeatable.
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty integer range returns its lower bound.
    EXPECT_EQ(Random::Range(4, 4), 4);
}

TEST(RandomTest, TheSameSeedReplaysTheSameDraws) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) {
            v.push_back(Random::Range(0, 1000));
        }
        return v;
    };
    Random::InitState(9);
    auto first = draw();
    // The generator's state is shared, so without seeding again the second draw would carry on
    // from where the first stopped.
    Random::InitState(9);
    EXPECT_EQ(draw(), first);
}
