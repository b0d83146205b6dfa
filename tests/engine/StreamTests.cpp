/*
 * Tests the event streams and the frame-driven clock behind timers and tweens. The Subject tests
 * call OnNext directly and watch what happens when subscriptions change in the middle of a
 * delivery or outlive their source. The scheduler tests advance time frame by frame, so how often
 * a callback runs follows from the number of frames and their length.
 */
#include <string>
#include <vector>

#include "engine/rx/Subject.hpp"
#include "support/EngineFixture.hpp"

using namespace engine;

TEST(SubjectTest, DeliversInSubscriptionOrderOnlyWhatComesAfterSubscribing) {
    Subject<int> s;
    std::vector<std::string> seen;
    s.OnNext(1);
    Disposable a = s.Subscribe([&](int v) { seen.push_back("a" + std::to_string(v)); });
    Disposable b = s.Subscribe([&](int v) { seen.push_back("b" + std::to_string(v)); });
    s.OnNext(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "b2"}));
}

TEST(SubjectTest, ASubscriberAddedDuringDeliveryWaitsForTheNextValue) {
    Subject<int> s;
    std::vector<int> late;
    std::vector<Disposable> keep;
    Disposable a = s.Subscribe([&](int) {
        // The empty check limits this to one added subscriber, although the outer one runs for
        // both values. The new one must miss the value that is being delivered.
        if (keep.empty()) {
            keep.push_back(s.Subscribe([&](int v) { late.push_back(v); }));
        }
    });
    s.OnNext(1);
    EXPECT_TRUE(late.empty());
    s.OnNext(2);
    EXPECT_EQ(late, std::vector<int>{2});
}

TEST(SubjectTest, DisposingDuringDeliveryIsSafeAndStopsLaterDeliveries) {
    Subject<int> s;
    int bCalls = 0;
    Disposable b;
    Disposable a = s.Subscribe([&](int) {
        // b is next in line for this same value, so delivery has to notice that it was disposed
        // after the round began.
        b.Dispose();
        a.Dispose();  // disposing oneself mid-delivery
    });
    b = s.Subscribe([&](int) { ++bCalls; });
    s.OnNext(1);
    s.OnNext(2);
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(s.SubscriberCount(), 0u);
}

TEST(SubjectTest, DisposingAfterTheSubjectIsGoneIsHarmless) {
    Disposable d;
    {
        Subject<int> s;
        // The handle outlives the Subject, so disposing it later must not reach into the destroyed
        // object.
        d = s.Subscribe([](int) {});
    }
    d.Dispose();
    EXPECT_TRUE(d.IsDisposed());
}

TEST(CompositeDisposableTest, ClearKeepsItUsableDisposeDisposesLaterAdditions) {
    Subject<int> s;
    int calls = 0;
    CompositeDisposable comp;
    comp.Add(s.Subscribe([&](int) { ++calls; }));
    comp.Clear();
    s.OnNext(1);
    comp.Add(s.Subscribe([&](int) { ++calls; }));
    s.OnNext(2);
    comp.Dispose();
    comp.Add(s.Subscribe([&](int) { ++calls; }));
    s.OnNext(3);
    // Only the value 2 is heard. Clear removed the first subscription before 1, and the third was
    // disposed as it was added, because Dispose, unlike Clear, is final.
    EXPECT_EQ(calls, 1);
}

using SchedulerTest = EngineFixture;

TEST_F(SchedulerTest, TimersFireOnceIntervalsRepeatAndDisposeStopsThem) {
    int once = 0;
    int repeats = 0;
    Disposable t = Timer(0.5f, [&] { ++once; });
    Disposable i = Interval(0.25f, [&] { ++repeats; });
    // Sixty steps make one second: the timer is due once at 0.5, the interval at 0.25, 0.5, 0.75
    // and 1.0. The fourth falls on the last frame, so it depends on how the steps are summed.
    for (int f = 0; f < 60; ++f) {
        eng->RunFrame(1.0 / 60.0);
    }
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeats, 4);
    i.Dispose();
    Frames(60);
    EXPECT_EQ(repeats, 4);
}

TEST_F(SchedulerTest, TweenLoopsYoyoAndKillStopsWithoutCompleting) {
    std::vector<float> values;
    bool completed = false;
    Tween tween = eng->tweens()
                      .To(0.0f, 10.0f, 0.5f, [&](float v) { values.push_back(v); })
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { completed = true; });
    // 30 frames of 1/60 s fill the 0.5 s leg from 0 to 10. The 15 after that cover half of the way
    // back, which gives 5.
    for (int f = 0; f < 30; ++f) {
        eng->RunFrame(1.0 / 60.0);  // exactly one leg out
    }
    EXPECT_NEAR(values.back(), 10.0f, 1e-3f);
    for (int f = 0; f < 15; ++f) {
        eng->RunFrame(1.0 / 60.0);  // half way back
    }
    EXPECT_NEAR(values.back(), 5.0f, 1e-3f);
    // With -1 loops the tween has no end of its own, and killing it must not be reported as
    // completion.
    tween.Kill();
    size_t count = values.size();
    Frames(10);
    EXPECT_EQ(values.size(), count);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(SchedulerTest, LongTweensKeepTheirFullDuration) {
    float value = 0.0f;
    bool completed = false;
    eng->tweens()
        .To(0.0f, 1.0f, 90.0f, [&](float v) { value = v; })
        .SetEase(Ease::Linear)
        .OnComplete([&] { completed = true; });
    // 2700 frames are 45 s, half of the 90 s, so a linear tween must stand at 0.5. A duration cut
    // short anywhere would show as a higher value.
    for (int f = 0; f < 60 * 45; ++f) {
        eng->RunFrame(1.0 / 60.0);
    }
    EXPECT_NEAR(value, 0.5f, 1e-3f);
    EXPECT_FALSE(completed);
}

TEST_F(SchedulerTest, ATweenBoundToADestroyedObjectStopsQuietly) {
    GameObject* go = scene().CreateGameObject("mover");
    eng->tweens().LocalMoveX(go, 5.0f, 1.0f);
    Frames(10);
    Destroy(go);
    Frames(10);  // must not touch the freed object (the sanitizers watch)
    // Nobody killed the tween, so it must have dropped out by itself once its object was gone.
    EXPECT_EQ(eng->tweens().ActiveCount(), 0u);
}
