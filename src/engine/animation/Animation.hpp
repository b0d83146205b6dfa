// A simple clip player for hints and small effects (a finger tapping, a finger sliding): named
// clips of keyed local position, uniform or per-axis scale and opacity, written in the
// component's document. Values are interpolated linearly between keys; a clip is as long as its
// last key. A looping clip wraps; a one-shot clip rests on its last pose and stops playing.
//
//   {"type": "Animation", "playAutomatically": "ClickFinger",
//    "clips": {"ClickFinger": {"loop": true,
//                              "position": [[0, 0, 0], [0.3, 0, -12], [0.6, 0, 0]],
//                              "scale": [[0, 1], [0.3, 0.85], [0.6, 1]],
//                              "alpha": [[0, 1], [0.6, 1]]}}}
//
// Keys are [time, value...]; position keys move x and y (z is kept); opacity goes to the
// object's sprite renderer and to every component that is an AlphaTarget.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Json.hpp"
#include "engine/core/Math.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

struct ClipKey {
    float time = 0.0f;
    Vector2 value;
};

struct AnimationClip {
    std::string name;
    bool loop = false;
    std::vector<ClipKey> position;
    std::vector<ClipKey> scale;
    std::vector<ClipKey> alpha;  // value.x

    float length() const;
};

class Animation : public Component {
  public:
    // Played when the component awakes; empty plays nothing.
    std::string playAutomatically;
    // Keep playing while the game's time scale is 0 (a hint over the pause panel).
    bool useUnscaledTime = false;

    Animation();

    // Starts the named clip from its beginning; an unknown name is logged and ignored.
    void Play(const std::string& clipName);
    // Stops the clip, leaving the object in its current pose.
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(const std::string& clipName) const;
    const std::vector<AnimationClip>& clips() const { return clips_; }
    const AnimationClip* FindClip(const std::string& name) const;

    void Awake() override;
    void Update() override;
    void Fields(FieldVisitor& v) override;

  private:
    void ReadClips();
    void Apply(const AnimationClip& clip, float t);

    Json clipsDoc_ = Json::object();
    std::vector<AnimationClip> clips_;
    const AnimationClip* playing_ = nullptr;
    float time_ = 0.0f;
};

}  // namespace engine
