// Plays an animator controller on its object's rig: the current state's tracks set sprites of
// sprite renderers and local positions and rotations of the parts they name. Time is scaled
// game time times `speed`; at speed 0 (or time scale 0) the rig holds its picture and no
// transition fires, and raising the speed again resumes where it stood.
//
// Parameters live on the animator (the controller gives their names and starting values);
// transitions are checked after the clock moves, at most one per frame. Play restarts a state
// from its first frame even when it is already playing. The controller is a JSON asset path
// read when the animator awakes; the current state and the parameters are written with the
// component, so a copy of a live figure starts in the same pose.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorController.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Animator : public Component {
  public:
    std::string controller;
    // Put before every sprite name of the controller, so figures that share a rig and its
    // timings (the skins) share one controller and differ only in their art.
    std::string spritePrefix;
    float speed = 1.0f;

    Animator();

    // Replaces the controller and plays its default state.
    void SetController(std::shared_ptr<const AnimatorController> data);
    const AnimatorController* controllerData() const { return data_.get(); }

    // Starts the named state from its first frame; an unknown name is logged and ignored.
    void Play(const std::string& stateName);
    void SetInteger(const std::string& name, int value);
    // The parameter's value; 0 for a name the controller does not know.
    int GetInteger(const std::string& name) const;

    // Empty while no state plays.
    const std::string& currentStateName() const;
    float stateTime() const { return time_; }
    // The state's frame now showing (the last one once a one-shot state is over).
    int currentFrame() const;
    // A one-shot state has shown all its frames; a looping one never finishes.
    bool IsStateFinished() const;

    void Awake() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

  private:
    struct Binding {
        Ref<GameObject> object;
        Ref<SpriteRenderer> renderer;
        int shown = -1;
    };
    void Enter(const AnimatorState* state);
    void ApplyFrame();
    void CheckTransitions();
    int* Parameter(const std::string& name);

    std::shared_ptr<const AnimatorController> data_;
    const AnimatorState* state_ = nullptr;
    std::vector<Binding> bindings_;
    std::vector<std::pair<std::string, int>> parameters_;
    float time_ = 0.0f;
    // Read from a document before the controller exists.
    std::string pendingState_;
    Json pendingParameters_;
};

}  // namespace engine
