/*
 * Runs a controller's states on a rig of objects. SetController takes the data and its parameters
 * and enters a first state; Enter binds each track to its object and shows the first frame. Update
 * then advances the clock, has ApplyFrame write the frames that changed, and lets CheckTransitions
 * enter another state. State and parameters read by Fields wait in the pending members until a
 * controller is set, which Awake does from the asset path if nobody did before.
 */
#include "engine/animation/Animator.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {
namespace {

// The frame of a track `count` long when the state is at frame `n`.
size_t TrackFrame(size_t n, size_t count, bool loop) {
    // With 4 frames, n = 5 gives frame 1 when looping and frame 3 otherwise. The count must not be
    // 0: the modulo would divide by zero and count - 1 would wrap around.
    return loop ? n % count : std::min(n, count - 1);
}

}  // namespace

Animator::Animator() {
    WantUpdate();
}

void Animator::Awake() {
    // A controller already given through SetController takes precedence over the path.
    if (!data_ && !controller.empty()) {
        const Json* doc = Engine::Current().templates().Document(controller);
        if (!doc) {
            Log::Error("No such animation controller: " + controller);
            return;
        }
        SetController(AnimatorController::FromJson(*doc, controller));
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> data) {
    data_ = std::move(data);
    // Starting values come first, so that the pending ones below override them; pending names the
    // controller lacks are dropped.
    parameters_ = data_ ? data_->parameters() : decltype(parameters_){};
    if (pendingParameters_.is_object()) {
        for (const auto& [name, value] : pendingParameters_.items()) {
            if (int* p = Parameter(name)) {
                JsonFieldReader::As(value, *p);
            }
        }
        pendingParameters_ = Json();
    }
    const AnimatorState* first = data_ ? data_->defaultState() : nullptr;
    // A pending state the controller does not have falls back to the default state. The name is
    // used once, so a later controller starts in its own default.
    if (!pendingState_.empty() && data_) {
        if (const AnimatorState* s = data_->FindState(pendingState_)) {
            first = s;
        }
        pendingState_.clear();
    }
    Enter(first);
}

void Animator::Play(const std::string& stateName) {
    const AnimatorState* s = data_ ? data_->FindState(stateName) : nullptr;
    if (!s) {
        Log::Error("No such animation state: " + stateName);
        return;
    }
    Enter(s);
}

// Also serves to stop: a null state leaves no bindings, and Update returns early.
void Animator::Enter(const AnimatorState* state) {
    state_ = state;
    time_ = 0.0f;
    bindings_.clear();
    if (!state_) {
        return;
    }
    for (const AnimationTrack& track : state_->tracks) {
        Binding b;
        GameObject* target =
            track.path.empty() || track.path == "." ? gameObject() : gameObject()->Find(track.path);
        if (!target) {
            Log::Error("Animation track finds no object: " + track.path);
        } else {
            b.object = target;
            if (!track.sprites.empty()) {
                b.renderer = target->GetComponent<SpriteRenderer>();
                if (!b.renderer) {
                    Log::Error("Animation track's object has no sprite: " + track.path);
                }
            }
        }
        // Added even when the object was not found, because ApplyFrame pairs bindings_[i] with
        // tracks[i] by index.
        bindings_.push_back(std::move(b));
    }
    ApplyFrame();
}

int* Animator::Parameter(const std::string& name) {
    for (auto& [n, value] : parameters_) {
        if (n == name) {
            return &value;
        }
    }
    return nullptr;
}

// Only names the controller declares can be set; an unknown one is logged, not added.
void Animator::SetInteger(const std::string& name, int value) {
    if (int* p = Parameter(name)) {
        *p = value;
    } else {
        Log::Error("No such animation parameter: " + name);
    }
}

int Animator::GetInteger(const std::string& name) const {
    for (const auto& [n, value] : parameters_) {
        if (n == name) {
            return value;
        }
    }
    return 0;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return state_ ? state_->name : none;
}

int Animator::currentFrame() const {
    if (!state_) {
        return 0;
    }
    // At 10 frames per second, a time of 0.25 s is frame 2.
    auto n = static_cast<size_t>(std::floor(time_ * state_->frameRate));
    return static_cast<int>(TrackFrame(n, state_->frameCount(), state_->loop));
}

// The clock of a one-shot state runs on past its end, which is what this compares. Six frames at
// 10 per second finish at 0.6 s, although the last frame already shows from 0.5 s.
bool Animator::IsStateFinished() const {
    return state_ && !state_->loop &&
           time_ * state_->frameRate >= static_cast<float>(state_->frameCount());
}

void Animator::Update() {
    const float dt = Time::deltaTime() * speed;
    // A negative speed holds the picture just as 0 does; nothing plays backwards.
    if (!state_ || dt <= 0.0f) {
        return;
    }
    time_ += dt;
    if (state_->loop) {
        // Keep the clock small so float steps stay exact over long sessions.
        time_ = std::fmod(time_, state_->length());
    }
    // The frame is written before transitions are checked, so if one fires, the first frame of the
    // new state is written last and stays.
    ApplyFrame();
    CheckTransitions();
}

void Animator::ApplyFrame() {
    auto n = static_cast<size_t>(std::floor(time_ * state_->frameRate));
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const AnimationTrack& track = state_->tracks[i];
        Binding& b = bindings_[i];
        GameObject* target = b.object.Get();
        const size_t count = track.frameCount();
        if (!target || count == 0) {
            continue;
        }
        const size_t f = TrackFrame(n, count, state_->loop);
        // Writes happen only when the track's frame changes, so a position set by other code in
        // between lasts until the next change. Enter starts with shown at -1, which no frame
        // equals, so the first frame is always written.
        if (static_cast<int>(f) == b.shown) {
            continue;
        }
        b.shown = static_cast<int>(f);
        if (SpriteRenderer* r = b.renderer.Get(); r && !track.sprites.empty()) {
            // Each list wraps or holds by its own length: in a looping state at frame 5, 2 sprites
            // give sprite 1 while 6 positions give position 5.
            r->SetSprite(spritePrefix +
                         track.sprites[TrackFrame(n, track.sprites.size(), state_->loop)]);
        }
        if (!track.positions.empty()) {
            Vector2 p = track.positions[TrackFrame(n, track.positions.size(), state_->loop)];
            target->SetLocalPosition({p.x, p.y, target->localPosition().z});
        }
        if (!track.rotations.empty()) {
            target->SetLocalRotation(
                track.rotations[TrackFrame(n, track.rotations.size(), state_->loop)]);
        }
    }
}

// Transitions are tried in the controller's order and the first that holds wins. Firing one does
// not reset parameters, so a condition stays true until SetInteger changes the value.
void Animator::CheckTransitions() {
    for (const AnimatorTransition& t : data_->transitions()) {
        // Skipping transitions into the current state keeps one from "any" from restarting it
        // every frame while its conditions hold.
        if (t.to == state_->name || (t.from != "any" && t.from != state_->name)) {
            continue;
        }
        // From a looping state such a transition never fires, since IsStateFinished is false
        // there.
        if (t.atEnd && !IsStateFinished()) {
            continue;
        }
        // Without conditions this stays true, so the transition fires as soon as the checks above
        // pass.
        bool holds = true;
        for (const AnimatorCondition& c : t.conditions) {
            holds = holds && c.Holds(GetInteger(c.parameter));
        }
        if (holds) {
            Enter(data_->FindState(t.to));
            return;
        }
    }
}

void Animator::Fields(FieldVisitor& v) {
    v.Field("controller", controller);
    v.Field("spritePrefix", spritePrefix);
    v.Field("speed", speed);
    // Reading only fills the pending members; SetController applies them once the controller is
    // there.
    if (v.IsReading()) {
        // Members a document leaves out keep what an earlier read (its template) gave.
        v.Field("state", pendingState_);
        v.Field("parameters", pendingParameters_);
        return;
    }
    // The live state goes out under the name that reading takes in. The clock is not written, so a
    // copy enters that state at its first frame.
    std::string stateName = currentStateName();
    v.Field("state", stateName);
    Json params = Json::object();
    for (const auto& [name, value] : parameters_) {
        params[name] = value;
    }
    v.Field("parameters", params);
}

}  // namespace engine
