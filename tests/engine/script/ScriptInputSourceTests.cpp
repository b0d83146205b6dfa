/*
 * Plays small command scripts through a ScriptInputSource on a running engine and checks what the
 * game side then sees: touches, keys, messages, log checks, exit statuses and frame counts. Play
 * parses the text and hands the source to the engine; the script then advances as frames run,
 * through Frames, FirstFrame or eng->Run. What would need a renderer is answered by the fake host,
 * which a test fills in, or sets to refuse, before it plays the script. Frames are numbered from
 * 0, so a run whose last frame is number 3 has a frame count of 4.
 */
#include "engine/script/ScriptInputSource.hpp"

#include <map>
#include <optional>

#include "support/EngineFixture.hpp"

using namespace engine;

namespace {

// Answers like a renderer would: UI objects sit where the test puts them, world units are
// 10 pixels from a screen origin at (100, 50); any answer can be switched to a refusal.
class FakeHost final : public ScriptHost {
  public:
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) override {
        // The path is recorded before the answer is given, so a refused screenshot is listed in
        // `shots` too.
        shots.push_back(file);
        return Answer(error);
    }
    bool ScreenPointOfUIObject(GameObject& object, Vector2& out, std::string& error) override {
        auto it = uiCentres.find(object.name());
        if (it == uiCentres.end()) {
            error = "not a UI object";
            return false;
        }
        // `out` is filled even when the answer is a refusal. A caller that ignored the result
        // would have a usable point, which is what the check for no touches in the refusal test
        // would catch.
        out = it->second;
        return Answer(error);
    }
    bool WorldToScreen(Vector2 world, Vector2& out, std::string& error) override {
        // World (2, 3) gives (100 + 20, 50 + 30) = (120, 80), the point the tap test expects.
        out = Vector2{100.0f, 50.0f} + world * 10.0f;
        return Answer(error);
    }

    std::map<std::string, Vector2> uiCentres;
    std::vector<std::filesystem::path> shots;
    // While set, this text is the reason given for a refusal. An object missing from `uiCentres`
    // fails before this is looked at, with its own message.
    std::optional<std::string> refusal;

  private:
    bool Answer(std::string& error) {
        if (refusal) {
            error = *refusal;
            return false;
        }
        return true;
    }
};

class Receiver final : public Component {
  public:
    Receiver() {
        AddMessageHandler("onRewardVideoComplete",
                          [this] { frames.push_back(Time::frameCount()); });
    }
    // One entry per message, holding the number of the frame it arrived in, so a test sees both
    // how many came and when.
    std::vector<long> frames;
};

class ScriptInputSourceTest : public EngineFixture {
  protected:
    ScriptInputSource& Play(const std::string& text) {
        Script script;
        std::vector<ScriptError> errors;
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns a reference.
        EXPECT_TRUE(ParseScript(text, script, errors));
        auto source = std::make_unique<ScriptInputSource>(*eng, std::move(script), host);
        // Taken before the move below empties `source`. The object itself stays where it is, so
        // the reference holds as long as the engine keeps this input source.
        ScriptInputSource& ref = *source;
        eng->SetInputSource(std::move(source));
        return ref;
    }
    // The frame (from 0) at which `seen` first holds, within `limit` frames; -1 if never.
    template <class Pred>
    long FirstFrame(Pred seen, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            eng->RunFrame();
            if (seen()) {
                // The counter has already moved past the frame just run, hence the minus one: a
                // condition met in the very first frame gives 0.
                return eng->frameCount() - 1;
            }
        }
        return -1;
    }
    const Touch* TouchOf(int id) { return eng->input().FindTouch(id); }
    // A fresh engine and host, for tables of cases.
    void Restart() {
        TearDown();
        SetUp();
        // Clears centres, shots and the refusal, so whatever a case needs from the host has to be
        // set after Restart and before its frames run.
        host = FakeHost{};
    }

    FakeHost host;
};

}  // namespace

TEST_F(ScriptInputSourceTest, TouchPhasesAppearOnTheirFrames) {
    // Commands with no wait between them share a frame. Here the press falls in frame 0, the move
    // in 1 and the lift in 3, which leaves frame 2 with a finger that did not move.
    Play("touch down 1 100 200\nwait 1\ntouch move 1 110 205\nwait 2\ntouch up 1 120 205\n");
    const std::vector<std::optional<TouchPhase>> expected = {TouchPhase::Began, TouchPhase::Moved,
                                                             TouchPhase::Stationary,
                                                             TouchPhase::Ended, std::nullopt};
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        Frames(1);
        const Touch* t = TouchOf(1);
        // A touch must exist exactly when a phase is expected, so reading `*expected[frame]` below
        // is valid whenever `t` is set. In frame 4, after the lift, the finger must be gone.
        ASSERT_EQ(t != nullptr, expected[frame].has_value()) << "frame " << frame;
        if (t) {
            EXPECT_EQ(t->phase, *expected[frame]) << "frame " << frame;
        }
    }
    // A second script on the same engine. Its move gives a delta of (110 - 100, 205 - 200) = (10,
    // 5).
    Play("touch down 0 100 200\nwait 1\ntouch move 0 110 205\n");
    Frames(2);
    EXPECT_EQ(TouchOf(0)->deltaPosition, (Vector2{10.0f, 5.0f}));
    EXPECT_EQ(TouchOf(0)->position, (Vector2{110.0f, 205.0f}));
}

TEST_F(ScriptInputSourceTest, WaitCountsFramesAndWaitSecondsCountsUnscaledTime) {
    struct Case {
        const char* wait;
        float timeScale;
        long frame;
    };
    // Half a second takes 30 frames, so a frame lasts 1/60 s; 0.51 s is 30.6 frames and ends at
    // the next whole one, 31. At time scale 0 the count is still 30, whereas a wait on scaled time
    // would never end.
    const Case cases[] = {
        {"wait 0", 1.0f, 0},
        {"wait 1", 1.0f, 1},
        {"wait 7", 1.0f, 7},
        {"wait-seconds 0.5", 1.0f, 30},
        {"wait-seconds 0.51", 1.0f, 31},
        {"wait-seconds 0.5", 0.0f, 30},
    };
    for (const Case& c : cases) {
        Restart();
        // Restart has just made a new engine, so the scale is set again for each case, before the
        // first frame.
        eng->SetTimeScale(c.timeScale);
        Play(std::string(c.wait) + "\nkey down space\n");
        EXPECT_EQ(FirstFrame([] { return Input::GetKeyDown(KeyCode::Space); }), c.frame)
            << c.wait << " at time scale " << c.timeScale;
    }
}

TEST_F(ScriptInputSourceTest, TapPressesAtTheUIObjectCentreAndReleasesOneFrameLater) {
    GameObject* canvas = scene().CreateGameObject("Canvas");
    scene().CreateGameObject("Start", canvas);
    host.uiCentres["Start"] = {640.0f, 100.0f};
    // Finger 0 stays down throughout, which leaves 1 as the lowest free id. The first tap spans
    // frames 0 and 1, `key down a` runs in 1, and the wait puts the second tap in frames 2 and 3.
    Play("touch down 0 5 5\ntap Canvas/Start\nkey down a\nwait 1\ntap-world 2 3\n");
    Frames(1);
    ASSERT_TRUE(TouchOf(1)) << "the tap takes the first free finger";
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(1)->position, (Vector2{640.0f, 100.0f}));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    Frames(1);
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A)) << "what follows a tap runs in its release frame";
    Frames(1);
    // Finger 1 ended in the frame before and is free again, so the second tap reuses it.
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(1)->position, (Vector2{120.0f, 80.0f}));
    Frames(1);
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Ended);
}

TEST_F(ScriptInputSourceTest, ACommandThatCannotBeDoneStopsTheRunWithStatus2NamingItsLine) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    // Lines are counted from 1. Some cases turn on frames alone: a finger or the mouse button
    // cannot go up in the frame it went down, and a finger cannot go down again in the frame it
    // was lifted.
    const Case cases[] = {
        {"wait 1\ntouch move 3 1 1", 2, "finger 3 is not down"},
        {"touch down 1 0 0\ntouch down 1 0 0", 2, "finger 1 is still down"},
        {"touch down 1 0 0\ntouch up 1 0 0", 2, "finger 1 went down this frame"},
        {"touch down 1 0 0\nwait 1\ntouch up 1 0 0\ntouch down 1 0 0", 4, "lifted this frame"},
        {"mouse up 0 0", 1, "the mouse button is not down"},
        {"mouse down 0 0\nmouse up 0 0", 2, "went down this frame"},
        {"key up a", 1, "key a is not down"},
        {"key down a\nwait 1\nkey down a", 3, "key a is already down"},
        {"tap Nowhere", 1, "no object called 'Nowhere'"},
        {"tap Hidden", 1, "'Hidden' is not active"},
        {"tap Plain", 1, "tap: not a UI object"},
        {"dump /nonexistent-dir/x.json", 1, "dump: cannot write /nonexistent-dir/x.json"},
    };
    for (const Case& c : cases) {
        Restart();
        scene().CreateGameObject("Hidden")->SetActive(false);
        scene().CreateGameObject("Plain");
        // With a centre the host would accept Hidden, so the failure comes from its being
        // inactive. Plain has none and is refused by the host.
        host.uiCentres["Hidden"] = {};
        ScriptInputSource& source = Play(std::string(c.script) + "\nkey down z\n");
        EXPECT_EQ(eng->Run(10), 2) << c.script;
        ASSERT_TRUE(source.failure()) << c.script;
        EXPECT_EQ(source.failure()->exitCode, 2);
        EXPECT_EQ(source.failure()->line, c.line) << c.script;
        EXPECT_NE(source.failure()->message.find(c.message), std::string::npos)
            << c.script << " -> " << source.failure()->message;
        EXPECT_FALSE(Input::GetKey(KeyCode::Z)) << "nothing after the failure runs";
    }
}

TEST_F(ScriptInputSourceTest, HostRefusalsFailTheLineWithTheHostsReason) {
    for (const char* line : {"screenshot a.png", "tap Start", "tap-world 0 0"}) {
        Restart();
        scene().CreateGameObject("Start");
        // The centre lets the tap get past the lookup, so that it meets the refusal.
        host.uiCentres["Start"] = {};
        host.refusal = "this build has no renderer";
        ScriptInputSource& source = Play(std::string("wait 2\n") + line);
        EXPECT_EQ(eng->Run(10), 2);
        ASSERT_TRUE(source.failure()) << line;
        EXPECT_EQ(source.failure()->line, 2);
        EXPECT_NE(source.failure()->message.find("this build has no renderer"), std::string::npos)
            << source.failure()->message;
        EXPECT_EQ(Input::touchCount(), 0) << "no touch pretends the tap happened";
    }
    Restart();
    Play("screenshot frame.png\n");
    Frames(1);
    EXPECT_EQ(host.shots, (std::vector<std::filesystem::path>{"frame.png"}));
}

TEST_F(ScriptInputSourceTest, ExpectLogSeesOnlyWhatWasLoggedSinceTheScriptStartedAndFailsWith3) {
    Log::Info("logged before the script");
    ScriptInputSource& ok = Play("wait 1\nexpect-log half of the line\n");
    // Logged after Play but before frame 1, where the check runs. The text looked for is only the
    // end of this line, so part of a line is enough to match.
    Log::Info("the first half of the line");
    EXPECT_EQ(eng->Run(5), 0);
    EXPECT_FALSE(ok.failure());

    Restart();
    // This text was logged at the top of the test, before this script began, so it must not count.
    // A missed expectation gives status 3, apart from the 2 of a command that cannot be done.
    ScriptInputSource& bad = Play("expect-log logged before the script\nkey down z\n");
    EXPECT_EQ(eng->Run(5), 3);
    ASSERT_TRUE(bad.failure());
    EXPECT_EQ(bad.failure()->exitCode, 3);
    EXPECT_EQ(bad.failure()->line, 1);
    EXPECT_FALSE(Input::GetKey(KeyCode::Z));
}

TEST_F(ScriptInputSourceTest, SdkMessagesReachTheCallbackObjectOnTheNextFrame) {
    // The script line names only the message, not who gets it; the object with this name is the
    // one that must receive it.
    auto* receiver = scene().CreateGameObject("unionSdkCallback")->AddComponent<Receiver>();
    Play("wait 2\nsdk onRewardVideoComplete\n");
    Frames(5);
    // Sent in frame 2 and handled in frame 3. The single entry also shows that it is not delivered
    // again in frame 4.
    EXPECT_EQ(receiver->frames, (std::vector<long>{3}));
}

TEST_F(ScriptInputSourceTest, QuitEndsTheRunAsAnApplicationQuit) {
    int quits = 0;
    auto sub = eng->applicationQuit().Subscribe([&](const Unit&) { ++quits; });
    ScriptInputSource& source = Play("wait 3\nquit\nkey down z\n");
    EXPECT_EQ(eng->Run(100), 0);
    // Frames 0 to 2 wait and `quit` runs in frame 3, far below the limit of 100.
    EXPECT_EQ(eng->frameCount(), 4);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(source.done());
    EXPECT_FALSE(Input::GetKey(KeyCode::Z));
}

TEST_F(ScriptInputSourceTest, AScriptSetToQuitWhenDoneEndsAfterItsLastCommand) {
    ScriptInputSource& source = Play("wait 4\ntap-world 0 0\n");
    source.SetQuitWhenDone(true);
    EXPECT_EQ(eng->Run(100), 0);
    EXPECT_EQ(eng->frameCount(), 6) << "four frames of waiting, the press, the release";

    Restart();
    ScriptInputSource& waiting = Play("key down a\nwait 3\n");
    waiting.SetQuitWhenDone(true);
    Frames(2);
    EXPECT_FALSE(waiting.done()) << "a closing wait still has frames to run";
    EXPECT_EQ(eng->Run(100), 0);
    // The key goes down in frame 0 and the wait ends in frame 3. That makes four frames, two of
    // them run before this call.
    EXPECT_EQ(eng->frameCount(), 4);
}
