/*
 * Checks the event bus, which holds at most one listener per event and checks argument types when
 * the program runs. Tests register listeners with AddEvent, raise events with ExecutionEvent and
 * read the effect from local variables or from the captured log. The bus is a singleton, so the
 * fixture releases it before and after every test to keep listeners, which capture a test's locals
 * by reference, from outliving that test.
 */
#include "game/core/GlobalEvent.hpp"

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

using engine::LogCapture;

class GlobalEventTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        GlobalEvent::Release();
    }
    void TearDown() override { GlobalEvent::Release(); }
    // Asks for the instance on every call and keeps no pointer, since Release would leave a stored
    // one dangling.
    GlobalEvent& bus() { return *GlobalEvent::Ins(); }
};

// An event without a listener is normal, with or without an argument, so it must not fill the log.
TEST_F(GlobalEventTest, RaisingWithoutAListenerDoesNothingAndLogsNothing) {
    LogCapture log;
    bus().ExecutionEvent(eGlobalEvent::PlayerJump);
    bus().ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdateItem, 3);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GlobalEventTest, ASecondRegistrationIsRefusedAndTheFirstListenerStays) {
    std::vector<int> calls;
    bus().AddEvent(eGlobalEvent::CheckPlayerWeapon, [&] { calls.push_back(1); });
    LogCapture log;
    bus().AddEvent(eGlobalEvent::CheckPlayerWeapon, [&] { calls.push_back(2); });
    bus().AddEvent(eGlobalEvent::CheckPlayerWeapon, [&] { calls.push_back(3); });
    bus().ExecutionEvent(eGlobalEvent::CheckPlayerWeapon);
    EXPECT_EQ(calls, std::vector<int>{1});
    // One message for each refused registration; the first listener was accepted without one.
    EXPECT_EQ(log.Count("已拥有相同类型事件 如要覆盖请使用cover"), 2u);
}

TEST_F(GlobalEventTest, CoverReplacesTheListenerSilently) {
    // Starts at a value the event never sends, so 0.25 can only come from the second listener.
    float seen = -1.0f;
    bus().AddEvent<float>(
        eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, [&](float) {}, false);
    // Captures from here on, so that only the replacement is checked for silence.
    LogCapture log;
    bus().AddEvent<float>(
        eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, [&](float v) { seen = v; }, true);
    bus().ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, 0.25f);
    EXPECT_FLOAT_EQ(seen, 0.25f);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(GlobalEventTest, AListenerMayReplaceItselfWhileItRuns) {
    // The capture makes the closure too big for std::function's inline storage, so running a
    // replaced listener in place would read freed memory.
    std::vector<std::string> calls;
    std::string tag(64, 'x');
    bus().AddEvent<float>(
        eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow,
        [&, tag](float) {
            bus().AddEvent<float>(
                eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow,
                [&](float) { calls.push_back("second"); }, true);
            // Reads the captured tag after the replacement, so the running closure must stay alive
            // until it returns. The first raise therefore ends with "first 64", and only the
            // second raise reaches the new listener.
            calls.push_back("first " + std::to_string(tag.size()));
        },
        false);
    bus().ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, 1.0f);
    bus().ExecutionEvent(eGlobalEvent::UI_GameProcessing_UpdatePlayerHPShow, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 64", "second"}));
}

TEST_F(GlobalEventTest, ArgumentsOfTheWrongTypeNeverReachTheListener) {
    int calls = 0;
    engine::Vector2 direction;
    bus().AddEvent<engine::Vector2>(
        eGlobalEvent::PlayerMove, [&](engine::Vector2 v) { ++calls, direction = v; }, false);
    // Both mismatched raises are logged and dropped. The listener stays registered, as the correct
    // raise afterwards shows.
    LogCapture log;
    bus().ExecutionEvent(eGlobalEvent::PlayerMove, 1.0f);  // a float is not a direction
    bus().ExecutionEvent(eGlobalEvent::PlayerMove);        // nor is nothing
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.Count("Event argument of the wrong type"), 2u);
    bus().ExecutionEvent(eGlobalEvent::PlayerMove, engine::Vector2{1.0f, 0.0f});
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(direction.x, 1.0f);
}

TEST_F(GlobalEventTest, AListenerOfTheWrongTypeIsRefused) {
    LogCapture log;
    // The event has a fixed argument type that is not int, so the mismatch is caught at
    // registration and nothing is stored.
    bus().AddEvent<int>(
        eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive, [](int) {}, false);
    EXPECT_FALSE(bus().HasListener(eGlobalEvent::UI_GameProcessing_UpdateSleepButtonActive));
    EXPECT_TRUE(log.Contains("Event argument of the wrong type"));
}

TEST_F(GlobalEventTest, AListenerMayRaiseAnotherEvent) {
    std::vector<std::string> order;
    bus().AddEvent(eGlobalEvent::UI_Packer_UpdateItems, [&] {
        order.push_back("items");
        bus().ExecutionEvent(eGlobalEvent::CheckPlayerWeapon);
    });
    bus().AddEvent(eGlobalEvent::CheckPlayerWeapon, [&] { order.push_back("weapon"); });
    // The nested event is delivered before this call returns, so both entries are there to be
    // checked at once.
    bus().ExecutionEvent(eGlobalEvent::UI_Packer_UpdateItems);
    EXPECT_EQ(order, (std::vector<std::string>{"items", "weapon"}));
}

// Names are compared as exact text, so renaming an enumerator changes its key as well.
TEST(GlobalEventNames, EveryEventIsKeyedByItsEnumeratorName) {
    EXPECT_EQ(ToString(eGlobalEvent::PlayerJump), "PlayerJump");
    EXPECT_EQ(ToString(eGlobalEvent::ReSetMap), "ReSetMap");
    EXPECT_EQ(ToString(eGlobalEvent::UI_GameProcessing_UpdateGuideFinger),
              "UI_GameProcessing_UpdateGuideFinger");
}
