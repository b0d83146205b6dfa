/*
 * Checks that a float prints as short decimal text that parses back to exactly the same value, and
 * that both parsers refuse text that isn't wholly a number.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FloatText.hpp"
#include "engine/core/Json.hpp"

namespace {

TEST(FloatTextTest, FloatsPrintAsTheirShortestDecimalAndReadBack) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{12.3f, "12.3"}, {20.0f, "20"},     {-0.5f, "-0.5"},
                          {0.1f, "0.1"},   {1e-7f, "1e-07"},  {3.4028235e38f, "3.4028235e+38"},
                          {0.02f, "0.02"}, {-9.81f, "-9.81"}, {16777216.0f, "16777216"}};
    for (const auto& c : cases) {
        std::string text = engine::ShortestFloatText(c.value);
        float back = 0.0f;
        ASSERT_TRUE(engine::ParseFloat(text, back)) << text;
        EXPECT_EQ(back, c.value) << text;
        EXPECT_EQ(text, c.text);
    }
    // Widening 12.3f straight to double would print as roughly 12.3000002, so this pins that the
    // JSON path keeps the short decimal.
    EXPECT_EQ(engine::Json(engine::FloatToJsonNumber(12.3f)).dump(), "12.3");
}

TEST(FloatTextTest, OnlyAWholeNumberIsRead) {
    const char* refused[] = {"", " 1", "1 ", "+1", "1.5x", "0x10", "abc", "1,5", "--1"};
    for (const char* text : refused) {
        float f = 7.0f;
        double d = 7.0;
        EXPECT_FALSE(engine::ParseFloat(text, f)) << '"' << text << '"';
        EXPECT_FALSE(engine::ParseDouble(text, d)) << '"' << text << '"';
        // A refused parse must leave its output alone: f still holds the 7 it was given before the
        // call.
        EXPECT_EQ(f, 7.0f);
    }
    double d = 0.0;
    ASSERT_TRUE(engine::ParseDouble("-2.5e3", d));
    EXPECT_EQ(d, -2500.0);
}

}  // namespace
