/*
 * Drives the SDL input source with synthetic SDL events and reads the result back through the
 * engine's input state. The fixture installs a source on an engine with a dummy video driver; its
 * small helpers push one event each onto SDL's queue. A test pushes events, runs a frame so that
 * the source takes them in, and then checks touches, keys, buttons, sticks or application state.
 * Events pushed before the same Frames call are one batch, so where that call stands decides which
 * edges can be seen together. The queue belongs to the process, so it is emptied before each test.
 */
#include "engine/input/SdlInputSource.hpp"

#include "engine/input/InputSourceChain.hpp"

#include <vector>

#include "support/EngineFixture.hpp"

using namespace engine;

namespace {

class SdlInputSourceTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // SDL picks its video driver while the video subsystem starts, so the hint has to come
        // first. The dummy driver lets the tests run without a display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        std::string error;
        auto source = SdlInputSource::Create(*eng, error);
        ASSERT_TRUE(source) << error;
        eng->SetInputSource(std::move(source));
        // Starting video and creating the source may leave events of their own in the queue. They
        // are dropped so that the first frame of a test sees only what the test pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The source goes before the video subsystem it reads from, and both go before the base
        // fixture tears down the engine.
        eng->SetInputSource(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EngineFixture::TearDown();
    }

    // SDL copies the event into its queue, so a local one may go out of scope. The result is 1
    // when it was queued, 0 when a filter dropped it and negative on error. A failed assertion
    // leaves only this helper, and the calling test runs on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    // The last argument is the id of the mouse. The default of 0 stands for an ordinary mouse,
    // while SDL_TOUCH_MOUSEID marks clicks that SDL makes out of touches.
    static void Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.button.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        Push(e);
    }
    static void Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.key.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        Push(e);
    }
    // No controller is opened and no device id is set, so the axis and its value are all the
    // source has to go by.
    static void Axis(Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.caxis.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = value;
        Push(e);
    }
    // For a size change SDL carries the new width in data1 and the new height in data2.
    static void Window(Uint8 event, int w = 0, int h = 0) {
        SDL_Event e{};
        e.window.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = w;
        e.window.data2 = h;
        Push(e);
    }
    // Gives null when no touch has the id, which is why some tests assert the pointer before they
    // read through it. It is looked up anew after each frame instead of being kept.
    const Touch* TouchOf(int fingerId) { return eng->input().FindTouch(fingerId); }
};

}  // namespace

TEST_F(SdlInputSourceTest, FingersBecomeTouchesInPixelsFromTheLowerLeftWithSmallReusedIds) {
    // The default screen is 1280 x 720; SDL's finger coordinates run from the top-left.
    Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Began);
    // x is 0.25 * 1280 = 320. y is flipped, so a quarter down from the top is (1 - 0.25) * 720 =
    // 540 up from the bottom.
    EXPECT_EQ(TouchOf(0)->position, (Vector2{320.0f, 540.0f}));

    Finger(SDL_FINGERMOTION, 1001, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 2002, 0.5f, 0.5f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Moved);
    // From x = 320 to 0.5 * 1280 = 640 at an unchanged height, hence a delta of 320 and 0.
    EXPECT_EQ(TouchOf(0)->deltaPosition, (Vector2{320.0f, 0.0f}));
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Began);
    EXPECT_EQ(TouchOf(1)->position, (Vector2{640.0f, 360.0f}));

    Frames(1);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Stationary);
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Stationary);

    // The lifted finger is still listed for the frame in which it ends. Its id 0 can be given out
    // from the next frame on, and finger 3003 takes it there while finger 2002 keeps id 1.
    Finger(SDL_FINGERUP, 1001, 0.5f, 0.25f);
    Frames(1);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Ended);

    Finger(SDL_FINGERDOWN, 3003, 0.1f, 0.1f);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Began) << "the lifted finger's id is free again";
    EXPECT_EQ(TouchOf(1)->phase, TouchPhase::Stationary);
}

TEST_F(SdlInputSourceTest, PressAndReleaseBetweenTwoFramesShowBothEdges) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    // Both events are already queued, yet a touch has one phase per frame. The release is
    // therefore held back: Began in this frame, Ended in the next, gone in the third.
    Frames(1);
    ASSERT_TRUE(TouchOf(0));
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Began);
    Frames(1);
    ASSERT_TRUE(TouchOf(0));
    EXPECT_EQ(TouchOf(0)->phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);

    // Events behind a held-back one keep their order: the key waits behind the release.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
    Key(SDL_KEYDOWN, SDLK_p);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::P));
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::P));
}

TEST_F(SdlInputSourceTest, PadSticksPointUpAndTriggersAreButtonsPastHalfWay) {
    Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    Axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 16384);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::gamepadRightStick().x, 1.0f);
    EXPECT_FLOAT_EQ(Input::gamepadRightStick().y, 1.0f) << "pushed away from the player is up";
    // 16384 of 32767 is about half the range. SDL counts downwards as positive, so the engine's
    // value is -0.5.
    EXPECT_NEAR(Input::gamepadStick().y, -0.5f, 0.01f);

    struct Step {
        Sint16 value;
        bool held, down, up;
    };
    // Held past half way; let go only below a third, so a resting finger does not chatter.
    const Step steps[] = {
        {10000, false, false, false}, {20000, true, true, false},   {12000, true, false, false},
        {9000, false, false, true},   {15000, false, false, false},
    };
    // The order of the steps matters, since the result depends on the state before. Half of 32767
    // is about 16384 and a third about 10922: 12000 keeps a held trigger held, while 15000, though
    // larger, does not press a released one.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, step.value);
        Frames(1);
        EXPECT_EQ(Input::GetGamepadButton(GamepadButton::RightTrigger), step.held);
        EXPECT_EQ(Input::GetGamepadButtonDown(GamepadButton::RightTrigger), step.down);
        EXPECT_EQ(Input::GetGamepadButtonUp(GamepadButton::RightTrigger), step.up);
    }
    // A quick pull between two frames shows both edges, one frame after the other.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Frames(1);
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::LeftTrigger));
    Frames(1);
    EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::LeftTrigger));
}

TEST_F(SdlInputSourceTest, MouseButtonsAndMotionFlipYAndIgnoreTouchMadeMouseEvents) {
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 20;
    Push(motion);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 20);
    // Pushed in the same frame as the real right click, so the test shows that the two are told
    // apart by the mouse id and not by their time.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID);
    Frames(1);
    // The height is flipped as for touches: 720 - 20 = 700.
    EXPECT_EQ(Input::mousePosition(), (Vector2{100.0f, 700.0f}));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0)) << "a finger's synthesised click must not count";
}

TEST_F(SdlInputSourceTest, KeysMapToEngineKeysAndRepeatsAreNoNewPresses) {
    const std::vector<std::pair<SDL_Keycode, KeyCode>> cases = {
        {SDLK_SPACE, KeyCode::Space},   {SDLK_p, KeyCode::P},      {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},           {SDLK_0, KeyCode::Alpha0}, {SDLK_7, KeyCode::Alpha7},
        {SDLK_F1, KeyCode::F1},         {SDLK_F12, KeyCode::F12},  {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_ESCAPE, KeyCode::Escape},
    };
    for (auto [sdl, key] : cases) {
        EXPECT_EQ(SdlInputSource::KeyFromSdl(sdl), key) << SDL_GetKeyName(sdl);
    }
    // A key without an engine counterpart maps to None instead of to some neighbouring key.
    EXPECT_EQ(SdlInputSource::KeyFromSdl(SDLK_CAPSLOCK), KeyCode::None);

    Key(SDL_KEYDOWN, SDLK_SPACE);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // The last argument marks an automatic repeat, which SDL sends while a key stays down. It must
    // leave the key held without a second press edge.
    Key(SDL_KEYDOWN, SDLK_SPACE, 1);
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    Key(SDL_KEYUP, SDLK_SPACE);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(SdlInputSourceTest, ApplicationEventsReachTheEngine) {
    std::vector<bool> pauses;
    auto sub = eng->applicationPause().Subscribe([&](bool p) { pauses.push_back(p); });

    // Queued ahead of the finger on purpose: the touch has to be scaled with the new size. 0.5 *
    // 800 = 400, and the top edge at 0.0 becomes 600.
    Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.0f);
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    Push(e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    Push(e);
    Frames(1);
    EXPECT_EQ(eng->screenWidth(), 800);
    EXPECT_EQ(eng->screenHeight(), 600);
    EXPECT_EQ(TouchOf(0)->position, (Vector2{400.0f, 600.0f})) << "pixels of the new size";
    // Both events arrive within one frame, and each is passed on in its order. Keeping only the
    // last state would lose the pause.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

    EXPECT_FALSE(eng->quitRequested());
    e.type = SDL_QUIT;
    Push(e);
    Frames(1);
    EXPECT_TRUE(eng->quitRequested());
    EXPECT_EQ(eng->exitCode(), 0);
}

TEST_F(SdlInputSourceTest, WithDevicesIgnoredOnlyTheWindowAndTheApplicationAreAnswered) {
    auto chain = std::make_unique<InputSourceChain>();
    std::string error;
    auto sdl = SdlInputSource::Create(*eng, error);
    ASSERT_TRUE(sdl) << error;
    // Has to happen before the source is moved into the chain, because the local pointer is empty
    // afterwards.
    sdl->SetDevicesIgnored(true);
    chain->Add(std::move(sdl));
    eng->SetInputSource(std::move(chain));

    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    Key(SDL_KEYDOWN, SDLK_SPACE);
    // Queued last, so the new width shows that the source got past the three device events above
    // and did not merely leave them waiting.
    Window(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    Frames(1);
    EXPECT_TRUE(eng->input().touches.empty());
    EXPECT_FALSE(eng->input().mouseDown[0]);
    EXPECT_TRUE(eng->input().keysDown.empty());
    EXPECT_EQ(eng->screenWidth(), 640);

    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    Frames(1);
    EXPECT_TRUE(eng->quitRequested());
}
