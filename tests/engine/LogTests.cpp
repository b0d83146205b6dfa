/*
 * Overfills the log history and checks that it stays within its limit and drops the oldest lines,
 * while a capture opened late holds just the one entry logged after it was opened.
 */
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

using namespace engine;

TEST(LogTest, TheHistoryKeepsTheLatestEntriesAndCapturesStillSeeTheirOwn) {
    Log::SetEchoToStderr(false);
    LogCapture all;
    for (size_t i = 0; i < Log::kHistoryLimit + 10; ++i) {
        Log::Info("line " + std::to_string(i));
    }
    LogCapture late;
    Log::Error("the last line");
    EXPECT_LE(Log::History().size(), Log::kHistoryLimit);
    EXPECT_EQ(Log::History().back().text, "the last line");
    EXPECT_FALSE(all.Contains("line 0"));
    EXPECT_TRUE(all.Contains("line " + std::to_string(Log::kHistoryLimit + 9)));
    EXPECT_EQ(late.Entries().size(), 1u);
    EXPECT_TRUE(late.Contains(LogLevel::Error, "the last line"));
}
