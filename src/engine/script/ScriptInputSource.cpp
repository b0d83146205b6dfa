/*
 * Plays the script into the input state, one Poll per frame. Poll first lets go of what the
 * previous frame's tap or pad press held, then counts down a running wait, then hands commands to
 * Run until one returns false. That return value steers the frame: true carries on with the next
 * command at once, false ends the frame because of a wait, a one-frame press, a failure or a quit.
 * A failure is final, since Fail records it and every later Poll returns at once.
 */
#include "engine/script/ScriptInputSource.hpp"

#include "engine/Engine.hpp"
#include "engine/script/SceneDump.hpp"
#include "engine/ui/EventSystem.hpp"

namespace engine {
namespace {

// Float sums of frame times land a hair short of round totals (30 x 1/60 s).
constexpr float kSecondsTolerance = 1e-5f;

std::string FingerText(int id) {
    return "finger " + std::to_string(id);
}

// A finger on the target's centre reaches it unless something of another window lies on top:
// the topmost UI object there must be the target, part of it, or the window it sits in.
bool ReachesTarget(const GameObject* topmost, const GameObject* target) {
    // A label inside the target button passes, and so does a panel that contains the button; an
    // object from a separate branch of the tree counts as cover.
    return topmost == target || topmost->IsChildOf(target) || target->IsChildOf(topmost);
}

}  // namespace

ScriptInputSource::ScriptInputSource(Engine& engine, Script script, ScriptHost& host)
    : engine_(engine), script_(std::move(script)), host_(host) {}

void ScriptInputSource::Poll(InputState& state) {
    // Keeps the first failure and its exit code, as no further command can run and replace them.
    if (failure_) {
        return;
    }
    // Releases come before waits and commands, so a tap or pad press lasts from one Poll to the
    // next even when a long wait follows it.
    if (release_) {
        state.EndTouch(release_->fingerId, release_->position);
        release_.reset();
    }
    if (padRelease_ != GamepadButton::None) {
        state.ReleasePad(padRelease_);
        padRelease_ = GamepadButton::None;
    }
    // "wait 3" run in frame N counts 3 to 2 in N+1 and 2 to 1 in N+2, and goes on with the script
    // in N+3. At zero the first test keeps the counter from going negative.
    if (waitFrames_ > 0 && --waitFrames_ > 0) {
        return;
    }
    if (waitSeconds_ > 0.0f) {
        // The frame that started the wait is not counted. Half a second at 1/60 s is over after 30
        // frames; without the tolerance a tiny remainder could cost a 31st.
        waitSeconds_ -= engine_.unscaledDeltaTime();
        if (waitSeconds_ > kSecondsTolerance) {
            return;
        }
        // Set to exactly zero so that done() holds. Overshoot is not carried into the next wait.
        waitSeconds_ = 0.0f;
    }
    // `next_` moves on before the command runs, so a command that ends the frame is not run again
    // in the next one.
    while (next_ < script_.commands.size()) {
        if (!Run(script_.commands[next_++], state)) {
            return;
        }
    }
    // Reached only when no command ended this frame. If the last one is a tap, the quit waits for
    // the next Poll, after the finger has been lifted.
    if (quitWhenDone_ && done()) {
        engine_.Quit(0);
    }
}

// Returns false so that Run can pass it straight on, which makes Poll stop in this frame.
bool ScriptInputSource::Fail(const ScriptCommand& cmd, std::string message, int exitCode) {
    failure_ = ScriptFailure{exitCode, cmd.line, std::move(message)};
    engine_.Quit(exitCode);
    return false;
}

// Used by both kinds of tap. The id comes from the input state and is kept with the position for
// the release; false ends the frame so that the finger is seen held.
bool ScriptInputSource::PressFinger(Vector2 position, InputState& state) {
    int id = state.FreeFingerId();
    state.BeginTouch(id, position);
    release_ = PendingRelease{id, position};
    return false;
}

// `error` collects the reason from host and dump calls, and each case puts its command's name in
// front of it.
bool ScriptInputSource::Run(const ScriptCommand& cmd, InputState& state) {
    std::string error;
    switch (cmd.op) {
        case ScriptOp::Wait:
            waitFrames_ = cmd.count;
            // "wait 0" costs no frame: the next command runs at once.
            return cmd.count == 0;
        case ScriptOp::WaitSeconds:
            waitSeconds_ = cmd.seconds;
            return cmd.seconds <= 0.0f;
        case ScriptOp::TouchDown:
            if (state.FindTouch(cmd.count)) {
                return Fail(cmd, FingerText(cmd.count) + " is still down, or lifted this frame");
            }
            state.BeginTouch(cmd.count, cmd.point);
            return true;
        case ScriptOp::TouchMove:
            if (!state.MoveTouch(cmd.count, cmd.point)) {
                return Fail(cmd, FingerText(cmd.count) + " is not down");
            }
            return true;
        case ScriptOp::TouchUp: {
            // Has to be looked at before EndTouch is called. Down and up within one frame would
            // leave the game no frame in which the finger is held.
            const Touch* t = state.FindTouch(cmd.count);
            if (t && t->phase == TouchPhase::Began) {
                return Fail(cmd, FingerText(cmd.count) +
                                     " went down this frame; wait a frame before lifting it");
            }
            if (!state.EndTouch(cmd.count, cmd.point)) {
                return Fail(cmd, FingerText(cmd.count) + " is not down");
            }
            return true;
        }
        case ScriptOp::MouseDown:
            if (state.mouseHeld[0]) {
                return Fail(cmd, "the mouse button is already down");
            }
            // The pointer moves before the button goes down, so the press belongs to the new
            // position.
            state.mousePosition = cmd.point;
            state.PressMouse(0);
            return true;
        case ScriptOp::MouseUp:
            if (!state.mouseHeld[0]) {
                return Fail(cmd, "the mouse button is not down");
            }
            if (state.mouseDown[0]) {
                return Fail(cmd, "the mouse button went down this frame; wait a frame first");
            }
            state.mousePosition = cmd.point;
            state.ReleaseMouse(0);
            return true;
        case ScriptOp::MouseMove:
            state.mousePosition = cmd.point;
            return true;
        case ScriptOp::KeyDown:
            if (state.keysHeld.contains(cmd.key)) {
                return Fail(cmd, "key " + std::string(KeyName(cmd.key)) + " is already down");
            }
            state.PressKey(cmd.key);
            return true;
        case ScriptOp::KeyUp:
            if (!state.keysHeld.contains(cmd.key)) {
                return Fail(cmd, "key " + std::string(KeyName(cmd.key)) + " is not down");
            }
            state.ReleaseKey(cmd.key);
            return true;
        case ScriptOp::PadDown:
        case ScriptOp::PadPress:
            if (state.padHeld.contains(cmd.padButton)) {
                return Fail(cmd, "pad button " + std::string(GamepadButtonName(cmd.padButton)) +
                                     " is already down");
            }
            state.PressPad(cmd.padButton);
            // A plain "pad down" goes on with the script and stays held until a "pad up".
            if (cmd.op == ScriptOp::PadDown) {
                return true;
            }
            // Held for this one frame, like a tap's finger.
            padRelease_ = cmd.padButton;
            return false;
        case ScriptOp::PadUp:
            if (!state.padHeld.contains(cmd.padButton)) {
                return Fail(cmd, "pad button " + std::string(GamepadButtonName(cmd.padButton)) +
                                     " is not down");
            }
            if (state.padDown.contains(cmd.padButton)) {
                return Fail(cmd, "pad button " + std::string(GamepadButtonName(cmd.padButton)) +
                                     " went down this frame; wait a frame first");
            }
            state.ReleasePad(cmd.padButton);
            return true;
        case ScriptOp::PadStick:
            // Nothing here centres the stick again; the script does that with "pad stick 0 0".
            state.padStick = cmd.point;
            return true;
        case ScriptOp::PadRightStick:
            state.padRightStick = cmd.point;
            return true;
        case ScriptOp::Tap: {
            GameObject* target = engine_.scene().Find(cmd.text);
            if (!target) {
                return Fail(cmd, "tap: no object called '" + cmd.text + "'");
            }
            if (!target->activeInHierarchy()) {
                return Fail(cmd, "tap: '" + cmd.text + "' is not active");
            }
            Vector2 point;
            if (!host_.ScreenPointOfUIObject(*target, point, error)) {
                return Fail(cmd, "tap: " + error);
            }
            // A script may press only what a finger could: nothing parked off screen or hidden
            // behind a window in front.
            if (point.x < 0.0f || point.y < 0.0f ||
                point.x >= static_cast<float>(engine_.screenWidth()) ||
                point.y >= static_cast<float>(engine_.screenHeight())) {
                // The far edges are exclusive: on a screen 1280 wide, x = 1279.5 can be tapped and
                // 1280 cannot.
                return Fail(cmd, "tap: '" + cmd.text + "' is off screen");
            }
            // Without an event system, or with nothing hit at the point, the tap goes ahead: only
            // an object known to lie on top counts as cover.
            if (const EventSystem* events = EventSystem::current()) {
                const std::vector<GameObject*> hits = events->RaycastAll(point);
                if (!hits.empty() && !ReachesTarget(hits.front(), target)) {
                    return Fail(cmd, "tap: '" + cmd.text + "' is covered by '" +
                                         hits.front()->name() + "'");
                }
            }
            return PressFinger(point, state);
        }
        case ScriptOp::TapWorld: {
            Vector2 point;
            // A world point has no target object, so there is nothing to compare a hit with; only
            // a failed conversion refuses the tap.
            if (!host_.WorldToScreen(cmd.point, point, error)) {
                return Fail(cmd, "tap-world: " + error);
            }
            return PressFinger(point, state);
        }
        case ScriptOp::Sdk:
            engine_.PostMessage(kSdkReceiver, cmd.text);
            return true;
        case ScriptOp::Screenshot:
            if (!host_.SaveScreenshot(cmd.text, error)) {
                return Fail(cmd, "screenshot: " + error);
            }
            return true;
        case ScriptOp::Dump:
            if (!WriteSceneDump(engine_.scene(), engine_.frameCount(), cmd.text, error)) {
                return Fail(cmd, "dump: " + error);
            }
            return true;
        case ScriptOp::ExpectLog:
            // Ends with its own status, so whoever started the run can tell an unmet expectation
            // from a script that could not be carried out.
            if (!log_.Contains(cmd.text)) {
                return Fail(cmd, "expect-log: \"" + cmd.text + "\" was not logged",
                            ScriptFailure::kExpectStatus);
            }
            return true;
        case ScriptOp::Quit:
            // Skips whatever follows the quit, in case Poll is called again before the engine
            // stops.
            next_ = script_.commands.size();
            engine_.Quit(0);
            return false;
    }
    return true;
}

}  // namespace engine
