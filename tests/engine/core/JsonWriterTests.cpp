/*
 * Holds the streaming JSON writer to the text that engine::Json dumps, character for character.
 * Floats are compared one by one and over random bit patterns, nesting and escapes in one mixed
 * document, and buffer growth in a long array. Values go in as calls in document order, and Take
 * hands over the finished text.
 */
#include "engine/core/JsonWriter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/core/Json.hpp"

namespace {

std::string WrittenFloat(float value) {
    engine::JsonWriter w;
    w.Float(value);
    return w.Take();
}

std::string DumpedFloat(float value) {
    return engine::Json(engine::FloatToJsonNumber(value)).dump();
}

TEST(JsonWriterTest, FloatsReadAsTheEngineJsonPrintsThem) {
    const float inf = std::numeric_limits<float>::infinity();
    // From 16777216, or 2^24, upwards floats no longer hold every integer; 1.4e-45 and
    // 3.4028235e38 are the smallest and largest positive finite values. JSON has no infinity,
    // which is why null is expected below.
    const float cases[] = {0.0f,        -0.0f,    1.0f,        -4990.0f,     20.0f,
                           12.3f,       -9.81f,   0.1f,        1e-7f,        -1e-5f,
                           0.0001f,     99999.5f, 16777215.0f, 16777216.0f,  16777218.0f,
                           123456789.f, 1e15f,    3e10f,       -1e20f,       3.4028235e38f,
                           1.4e-45f,    inf,      -inf,        std::nanf("")};
    for (float value : cases) {
        EXPECT_EQ(WrittenFloat(value), DumpedFloat(value)) << value;
    }
    EXPECT_EQ(WrittenFloat(-0.0f), "-0.0");
    EXPECT_EQ(WrittenFloat(inf), "null");

    // Any bit pattern at all, whole or not, tiny or huge.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // The bits are printed on failure, since a random pattern can be a NaN, whose printed
        // value would not identify it.
        ASSERT_EQ(WrittenFloat(value), DumpedFloat(value)) << std::bit_cast<uint32_t>(value);
    }
}

TEST(JsonWriterTest, NestedValuesAreSeparatedAsTheEngineJsonDumpsThem) {
    engine::JsonWriter w;
    w.BeginObject();
    w.Key("empty");
    w.BeginArray();
    w.EndArray();
    w.Key("list");
    w.BeginArray();
    w.BeginObject();
    w.Key("a");
    w.Int(std::numeric_limits<int>::min());
    w.EndObject();
    w.BeginObject();
    w.EndObject();
    w.String("say \"hi\"\n\x01 和");
    w.Int(7);
    w.EndArray();
    w.Key("last");
    w.Float(2.5f);
    w.EndObject();

    // Filled in the order the writer was called, list before last, since whole texts are compared.
    engine::Json expected = engine::Json::object();
    expected["empty"] = engine::Json::array();
    expected["list"] = engine::Json::array({engine::Json{{"a", std::numeric_limits<int>::min()}},
                                            engine::Json::object(), "say \"hi\"\n\x01 和", 7});
    expected["last"] = 2.5;
    EXPECT_EQ(w.Take(), expected.dump());
}

TEST(JsonWriterTest, ALongTextGrowsPastWhatWasReserved) {
    for (size_t reserved : {size_t{0}, size_t{10}}) {
        engine::JsonWriter w;
        w.Reserve(reserved);
        engine::Json expected = engine::Json::array();
        w.BeginArray();
        for (int i = 0; i < 5000; ++i) {
            const float f = static_cast<float>(i) / 7.0f - 300.0f;
            w.Float(f);
            // The LL suffix keeps the product in 64 bits: 4999 * 1000003 is about 5 * 10^9, more
            // than a 32-bit int holds.
            w.Int(-i * 1000003LL);
            expected.push_back(engine::FloatToJsonNumber(f));
            expected.push_back(-i * 1000003LL);
        }
        w.EndArray();
        EXPECT_EQ(w.Take(), expected.dump()) << reserved;
    }
}

}  // namespace
