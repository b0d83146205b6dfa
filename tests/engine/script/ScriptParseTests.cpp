/*
 * Checks how ParseScript turns script text into commands and how it reports lines it cannot read.
 * One test reads a script of ordinary commands and looks at the fields the lines filled, one mixes
 * bad lines with good ones and matches the error list, and one covers the gamepad forms. No engine
 * runs here: text goes in, and commands or errors come out, both carrying line numbers.
 */
#include "engine/script/Script.hpp"

#include <gtest/gtest.h>

using namespace engine;

TEST(ScriptParse, ReadsEveryCommandSkippingCommentsAndBlankLines) {
    const char* text =
        "# a comment\n"
        "\n"
        "wait 3\r\n"
        "  wait-seconds 0.5\n"
        "touch down 2 10.5 20\n"
        "touch move 2 11 21\n"
        "touch up 2 12 22\n"
        "mouse down 1 2\n"
        "mouse move 3 4\n"
        "mouse up 5 6\n"
        "key down Space\n"
        "key up p\n"
        "tap Canvas/UI_MainMenu/Start Button\n"
        "tap-world -3.5 7\n"
        "sdk onRewardVideoComplete\n"
        "screenshot out/shot.png\n"
        "dump out/scene.json\n"
        "expect-log 所有服务异步加载完成\n"
        "quit\n";
    Script script;
    std::vector<ScriptError> errors;
    // The streamed part is evaluated only on failure, so `errors.front()` is not called on the
    // empty list of a good parse.
    ASSERT_TRUE(ParseScript(text, script, errors)) << errors.front().message;
    const auto& c = script.commands;
    // Nineteen lines less the comment and the blank one. ASSERT, because the indexes below rely on
    // this count.
    ASSERT_EQ(c.size(), 17u);
    EXPECT_EQ(c[0].op, ScriptOp::Wait);
    EXPECT_EQ(c[0].count, 3);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].op, ScriptOp::WaitSeconds);
    EXPECT_FLOAT_EQ(c[1].seconds, 0.5f);
    EXPECT_EQ(c[2].op, ScriptOp::TouchDown);
    // `count` has two uses: the number of frames for a wait, the finger's id for a touch.
    EXPECT_EQ(c[2].count, 2);
    EXPECT_EQ(c[2].point, (Vector2{10.5f, 20.0f}));
    EXPECT_EQ(c[3].op, ScriptOp::TouchMove);
    EXPECT_EQ(c[4].op, ScriptOp::TouchUp);
    EXPECT_EQ(c[5].op, ScriptOp::MouseDown);
    EXPECT_EQ(c[6].op, ScriptOp::MouseMove);
    EXPECT_EQ(c[7].op, ScriptOp::MouseUp);
    EXPECT_EQ(c[7].point, (Vector2{5.0f, 6.0f}));
    EXPECT_EQ(c[8].key, KeyCode::Space);
    EXPECT_EQ(c[9].op, ScriptOp::KeyUp);
    EXPECT_EQ(c[9].key, KeyCode::P);
    EXPECT_EQ(c[10].op, ScriptOp::Tap);
    EXPECT_EQ(c[10].text, "Canvas/UI_MainMenu/Start Button") << "a name may hold blanks";
    EXPECT_EQ(c[11].point, (Vector2{-3.5f, 7.0f}));
    EXPECT_EQ(c[12].text, "onRewardVideoComplete");
    EXPECT_EQ(c[13].text, "out/shot.png");
    EXPECT_EQ(c[14].op, ScriptOp::Dump);
    EXPECT_EQ(c[15].text, "所有服务异步加载完成");
    EXPECT_EQ(c[16].op, ScriptOp::Quit);
    EXPECT_EQ(c[16].line, 19);
}

TEST(ScriptParse, EveryBadLineIsReportedWithItsNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // In the pad cases, `up` names neither stick and so fails on usage, while 1.5 is well formed
    // but out of range.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "usage: wait FRAMES"},
        {"wait -1", "FRAMES must be a whole number"},
        {"wait 2.5", "FRAMES must be a whole number"},
        {"wait-seconds soon", "S must be a number"},
        {"touch press 1 2 3", "usage: touch down|move|up ID X Y"},
        {"touch down 1 2", "usage: touch down|move|up ID X Y"},
        {"touch down x 2 3", "ID must be a whole number"},
        {"touch down 1 2 three", "X and Y must be numbers"},
        {"mouse click 1 2", "usage: mouse down|up|move X Y"},
        {"key down hyper", "unknown key 'hyper'"},
        {"key tap a", "usage: key down|up NAME"},
        {"tap", "tap needs the name or path of a UI object"},
        {"tap-world 1", "usage: tap-world X Y"},
        {"sdk", "usage: sdk MESSAGE"},
        {"screenshot", "screenshot needs a file name"},
        {"dump", "dump needs a file name"},
        {"expect-log", "expect-log needs the text to look for"},
        {"quit now", "usage: quit"},
        {"pad stick up 1 0", "usage: pad down|up|press BUTTON, or pad stick [left|right] X Y"},
        {"pad stick right 1.5 0", "the stick's X and Y lie between -1 and 1"},
        {"pad press z", "unknown pad button 'z'"},
    };
    std::string text = "# header\n";
    for (const Case& c : cases) {
        text += std::string(c.line) + "\nwait 1\n";
    }
    Script script;
    std::vector<ScriptError> errors;
    EXPECT_FALSE(ParseScript(text, script, errors));
    // One error for each bad line, in the order of the text. ASSERT, because the loop indexes
    // `errors` by case number.
    ASSERT_EQ(errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(errors[i].line, static_cast<int>(2 + 2 * i)) << cases[i].line;
        EXPECT_NE(errors[i].message.find(cases[i].message), std::string::npos)
            << cases[i].line << " -> " << errors[i].message;
    }
}

TEST(ScriptParse, PadCommandsNameTheirStickAndTheTriggers) {
    Script script;
    std::vector<ScriptError> errors;
    ASSERT_TRUE(
        ParseScript("pad stick 0.5 -1\npad stick left 0 1\npad stick right -1 0.25\npad press rt\n"
                    "pad down lt\n",
                    script, errors))
        << errors.front().message;
    const auto& c = script.commands;
    ASSERT_EQ(c.size(), 5u);
    // A stick without a name gives the same op as `left`; `right` has an op of its own. The -1
    // values show that the end of the range is allowed.
    EXPECT_EQ(c[0].op, ScriptOp::PadStick);
    EXPECT_EQ(c[0].point, (Vector2{0.5f, -1.0f}));
    EXPECT_EQ(c[1].op, ScriptOp::PadStick);
    EXPECT_EQ(c[2].op, ScriptOp::PadRightStick);
    EXPECT_EQ(c[2].point, (Vector2{-1.0f, 0.25f}));
    // Triggers are named like buttons and land in the same field.
    EXPECT_EQ(c[3].padButton, GamepadButton::RightTrigger);
    EXPECT_EQ(c[4].padButton, GamepadButton::LeftTrigger);
}
