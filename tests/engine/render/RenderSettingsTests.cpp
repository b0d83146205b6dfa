/*
 * Parses settings documents with bad values and checks that each is logged under the document's
 * name while parsing still yields usable settings.
 */
#include "engine/render/RenderSettings.hpp"

#include <gtest/gtest.h>

#include "engine/core/Log.hpp"

using namespace engine;

TEST(RenderSettingsTest, SettingsOfTheWrongTypeKeepTheirDefaultsAndNameTheField) {
    struct Case {
        const char* doc;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"textCacheSize": "big"})", "render.json.textCacheSize"},
        {R"({"textCacheSize": -4})", "render.json.textCacheSize -4 -> 1"},
        {R"({"font": 5})", "render.json.font"},
        {R"({"sortingLayers": [1, "Block"]})", "render.json: a sorting layer is not a name: 1"},
        {"[1, 2]", "Field of the wrong type: render.json"},
    };
    Log::SetEchoToStderr(false);
    const RenderSettings defaults;
    for (const Case& c : cases) {
        // A fresh capture per document keeps one case's message from satisfying the next.
        LogCapture log;
        RenderSettings s = RenderSettings::FromJson(Json::parse(c.doc), "render.json");
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.doc;
        EXPECT_EQ(s.font, defaults.font) << c.doc;
        // The size of -4 is logged as becoming 1, so the lower bound is checked here, not the
        // default.
        EXPECT_GE(s.textCacheSize, 1) << c.doc;
    }
}
