// Plays a parsed script as the frame's input source. At each frame's input step it carries
// out commands in order until one makes it wait (wait, wait-seconds, and the one frame a tap
// holds its finger down or a pad press its button), then fills the snapshot exactly as a device
// would. A command that cannot be carried out, or a failed expect-log, stops the script and ends
// the run (status 2 or 3, through Engine::Quit); the failure, with its line, is kept for the caller
// to report. Only what was logged after the source was made counts for expect-log.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/script/Script.hpp"
#include "engine/script/ScriptHost.hpp"

namespace engine {

class Engine;

struct ScriptFailure {
    static constexpr int kErrorStatus = 2;
    static constexpr int kExpectStatus = 3;
    int exitCode = kErrorStatus;
    int line = 0;
    std::string message;
};

class ScriptInputSource final : public InputSource {
  public:
    // The object that receives the `sdk` command's messages.
    static constexpr const char* kSdkReceiver = "unionSdkCallback";

    ScriptInputSource(Engine& engine, Script script, ScriptHost& host);

    void Poll(InputState& state) override;

    // When set, the run quits (as the player would) once the last command is done.
    void SetQuitWhenDone(bool quit) { quitWhenDone_ = quit; }
    // Every command has run, the last wait is over and the last tap has let go.
    bool done() const {
        return next_ >= script_.commands.size() && !release_ &&
               padRelease_ == GamepadButton::None && waitFrames_ == 0 && waitSeconds_ <= 0.0f;
    }
    const std::optional<ScriptFailure>& failure() const { return failure_; }

  private:
    struct PendingRelease {
        int fingerId;
        Vector2 position;
    };
    // False when the script must stop for this frame.
    bool Run(const ScriptCommand& cmd, InputState& state);
    bool Fail(const ScriptCommand& cmd, std::string message,
              int exitCode = ScriptFailure::kErrorStatus);
    bool PressFinger(Vector2 position, InputState& state);

    Engine& engine_;
    Script script_;
    ScriptHost& host_;
    LogCapture log_;
    size_t next_ = 0;
    int waitFrames_ = 0;
    float waitSeconds_ = 0.0f;
    std::optional<PendingRelease> release_;
    GamepadButton padRelease_ = GamepadButton::None;
    std::optional<ScriptFailure> failure_;
    bool quitWhenDone_ = false;
};

}  // namespace engine
