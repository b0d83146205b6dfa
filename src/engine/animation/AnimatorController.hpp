// The data of an animator, read from a JSON asset: named states of frames, integer parameters
// and the transitions between states. A state drives one or more parts of a rig: each track
// names an object by its path below the animator's object ("." is the object itself) and gives
// per frame a sprite, a local position and/or a rotation, so a body and the sword in its hand
// move in step. Frames are whole pictures (pixel art is never blended); all tracks of a state
// share its frame rate, and a track shorter than the state holds (or, looping, repeats) its own
// frames.
//
//   {"defaultState": "idle", "parameters": {"State": 0},
//    "states": {"idle": {"frameRate": 4, "loop": true,
//                        "tracks": {"body": {"sprites": ["a", "b"]},
//                                   "sword": {"positions": [[0.3, 0.9]], "rotations": [0]}}},
//               "blink": {"frameRate": 8, "loop": false, "frames": ["c", "d"]}},
//    "transitions": [{"from": "idle", "to": "move", "when": [["State", "==", 1]]},
//                    {"from": "any", "to": "idle", "atEnd": true, "when": [["State", "==", 0]]}]}
//
// "frames" is short for a sprite track on the animator's own object. A transition fires when
// the current state is its "from" (or "from" is "any"), every condition holds (operators ==,
// !=, >, <) and, with "atEnd", the current state has played to its end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"

namespace engine {

struct AnimationTrack {
    std::string path;
    std::vector<std::string> sprites;
    std::vector<Vector2> positions;
    std::vector<float> rotations;

    size_t frameCount() const;
};

struct AnimatorState {
    std::string name;
    float frameRate = 8.0f;
    bool loop = true;
    std::vector<AnimationTrack> tracks;

    // The longest track's frame count (at least 1).
    size_t frameCount() const;
    float length() const { return static_cast<float>(frameCount()) / frameRate; }
};

enum class ConditionMode { Equals, NotEqual, Greater, Less };

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::Equals;
    int value = 0;

    bool Holds(int actual) const;
};

struct AnimatorTransition {
    std::string from;  // "any" for every state
    std::string to;
    bool atEnd = false;
    std::vector<AnimatorCondition> conditions;
};

class AnimatorController {
  public:
    // Reads a controller document; `source` names it in error messages. Broken parts (a
    // transition to an unknown state, an unknown operator) are logged and left out.
    static std::shared_ptr<const AnimatorController> FromJson(const Json& doc,
                                                              std::string_view source);

    const AnimatorState* FindState(std::string_view name) const;
    const AnimatorState* defaultState() const;
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<std::pair<std::string, int>>& parameters() const { return parameters_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }

  private:
    std::vector<AnimatorState> states_;
    std::vector<std::pair<std::string, int>> parameters_;
    std::vector<AnimatorTransition> transitions_;
    std::string defaultState_;
};

}  // namespace engine
