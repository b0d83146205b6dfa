/*
 * Builds an animation controller from a parsed JSON document and answers lookups on it afterwards.
 * The document is read in a fixed order: parameters, states, the default state, then transitions,
 * because the last two are checked against the states already stored. Small helpers turn single
 * JSON nodes into tracks and operators, and a broken entry is skipped or given a fallback, so one
 * mistake does not cost the whole asset. Callers get a pointer to const, so the data stays as
 * loaded.
 */
#include "engine/animation/AnimatorController.hpp"

#include <algorithm>

#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"

namespace engine {
namespace {

std::vector<Vector2> ReadPositions(const Json& list) {
    std::vector<Vector2> out;
    for (const Json& p : list) {
        Vector2 v;
        if (p.is_array() && p.size() >= 2 && JsonFieldReader::As(p[0], v.x) &&
            JsonFieldReader::As(p[1], v.y)) {
            out.push_back(v);
        }
    }
    return out;
}

AnimationTrack ReadTrack(std::string path, const Json& node) {
    AnimationTrack track;
    track.path = std::move(path);
    if (auto it = node.find("sprites"); it != node.end() && it->is_array()) {
        for (const Json& s : *it) {
            // An entry that is not a string still takes its slot, so later sprites keep their
            // frame: ["a", null, "b"] leaves "b" at index 2.
            track.sprites.push_back(s.is_string() ? s.get<std::string>() : std::string());
        }
    }
    if (auto it = node.find("positions"); it != node.end() && it->is_array()) {
        track.positions = ReadPositions(*it);
    }
    if (auto it = node.find("rotations"); it != node.end() && it->is_array()) {
        for (const Json& r : *it) {
            float degrees = 0.0f;
            JsonFieldReader::As(r, degrees);
            // One value is pushed per entry whether or not it could be read, which keeps the list
            // aligned with the frames.
            track.rotations.push_back(degrees);
        }
    }
    return track;
}

// Only an exact match counts, so ">=" is refused. On false, mode is left untouched and the caller
// has to reject the condition.
bool ReadMode(const std::string& text, ConditionMode& mode) {
    static const std::pair<const char*, ConditionMode> kModes[] = {
        {"==", ConditionMode::Equals},
        {"!=", ConditionMode::NotEqual},
        {">", ConditionMode::Greater},
        {"<", ConditionMode::Less},
    };
    for (const auto& [name, m] : kModes) {
        if (text == name) {
            mode = m;
            return true;
        }
    }
    return false;
}

}  // namespace

size_t AnimationTrack::frameCount() const {
    return std::max({sprites.size(), positions.size(), rotations.size()});
}

size_t AnimatorState::frameCount() const {
    // Starting at 1 keeps length() above zero for a state without tracks: at 8 frames per second
    // it lasts 1 / 8 = 0.125 seconds.
    size_t count = 1;
    for (const AnimationTrack& t : tracks) {
        count = std::max(count, t.frameCount());
    }
    return count;
}

bool AnimatorCondition::Holds(int actual) const {
    switch (mode) {
        case ConditionMode::Equals:
            return actual == value;
        case ConditionMode::NotEqual:
            return actual != value;
        case ConditionMode::Greater:
            return actual > value;
        case ConditionMode::Less:
            return actual < value;
    }
    // Reached only when mode holds a value outside the four enumerators.
    return false;
}

// The result is never null: a document that is not an object gives an empty controller, whose
// defaultState() is null.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                       std::string_view source) {
    auto controller = std::make_shared<AnimatorController>();
    const std::string where(source);
    if (!doc.is_object()) {
        Log::Error("Animation controller malformed: " + where);
        return controller;
    }
    if (auto it = doc.find("parameters"); it != doc.end() && it->is_object()) {
        for (const auto& [name, value] : it->items()) {
            int initial = 0;
            if (!JsonFieldReader::As(value, initial)) {
                Log::Error("Field of the wrong type: " + where + ".parameters." + name);
            }
            // A value of the wrong type is logged, yet the parameter is still added, so its name
            // stays known.
            controller->parameters_.emplace_back(name, initial);
        }
    }
    if (auto it = doc.find("states"); it != doc.end() && it->is_object()) {
        for (const auto& [name, node] : it->items()) {
            AnimatorState state;
            state.name = name;
            JsonFieldReader r(node, where + ".states." + name);
            r.Read("frameRate", state.frameRate);
            r.Read("loop", state.loop);
            if (!node.is_object()) {
                continue;
            }
            // length() divides by the frame rate, so zero or a negative rate must not get through.
            if (state.frameRate <= 0.0f) {
                Log::Error("Animation state frame rate invalid: " + where + " " + name);
                state.frameRate = 1.0f;
            }
            if (auto frames = node.find("frames"); frames != node.end() && frames->is_array()) {
                // The short form is wrapped as {"sprites": [...]} so that ReadTrack handles both
                // forms. A state may have both, and this track then comes first.
                state.tracks.push_back(ReadTrack(".", Json{{"sprites", *frames}}));
            }
            if (auto tracks = node.find("tracks"); tracks != node.end() && tracks->is_object()) {
                for (const auto& [path, track] : tracks->items()) {
                    state.tracks.push_back(ReadTrack(path, track));
                }
            }
            controller->states_.push_back(std::move(state));
        }
    }
    JsonFieldReader(doc, where).Read("defaultState", controller->defaultState_);
    // An empty name is no error, since defaultState() then falls back to the first state. An
    // unknown name is cleared below to get the same fallback.
    if (!controller->defaultState_.empty() && !controller->FindState(controller->defaultState_)) {
        Log::Error("Animation controller's default state does not exist: " + where + " " +
                   controller->defaultState_);
        controller->defaultState_.clear();
    }
    if (auto it = doc.find("transitions"); it != doc.end() && it->is_array()) {
        for (const Json& node : *it) {
            AnimatorTransition t;
            // Set before reading, so a transition that leaves out "from" applies to every state.
            t.from = "any";
            JsonFieldReader r(node, where + ".transitions");
            r.Read("from", t.from);
            r.Read("to", t.to);
            r.Read("atEnd", t.atEnd);
            // The target must be a stored state. "any" is tested first, as it is a keyword and
            // need not exist as a state.
            bool valid = r.errors() == 0 && controller->FindState(t.to) != nullptr &&
                         (t.from == "any" || controller->FindState(t.from) != nullptr);
            if (auto when = node.find("when"); when != node.end() && when->is_array()) {
                for (const Json& c : *when) {
                    AnimatorCondition condition;
                    // The order matters: shape and types are checked before the elements are
                    // converted. ["State", "==", 1] passes, while ["State", ">=", 1] gets as far
                    // as ReadMode and fails there.
                    if (!c.is_array() || c.size() != 3 || !c[0].is_string() || !c[1].is_string() ||
                        !JsonFieldReader::As(c[2], condition.value) ||
                        !ReadMode(c[1].get<std::string>(), condition.mode)) {
                        // One bad condition rejects the whole transition; keeping the rest would
                        // let it fire under looser rules than written.
                        valid = false;
                        break;
                    }
                    condition.parameter = c[0].get<std::string>();
                    t.conditions.push_back(std::move(condition));
                }
            }
            if (!valid) {
                Log::Error("Animation transition invalid: " + where + " " + node.dump());
                continue;
            }
            controller->transitions_.push_back(std::move(t));
        }
    }
    return controller;
}

// The pointer refers to an element of states_, so it lives only as long as the controller, and
// adding states would invalidate it.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const AnimatorState& s : states_) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

const AnimatorState* AnimatorController::defaultState() const {
    if (!defaultState_.empty()) {
        return FindState(defaultState_);
    }
    return states_.empty() ? nullptr : &states_.front();
}

}  // namespace engine
