/*
 * Reads named clips of keyed position, scale and opacity from a document, then plays one at a time
 * on the component's object. Fields hands the document to ReadClips, which rebuilds clips_ with
 * each channel's keys in time order. Play points playing_ at one of those clips, and Update moves
 * time_ on and has Apply sample the channels and write the pose. Because playing_ points into
 * clips_, the list may only change while playing_ is null.
 */
#include "engine/animation/Animation.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/animation/AlphaTarget.hpp"
#include "engine/core/JsonFieldReader.hpp"
#include "engine/core/Log.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/scene/Fields.hpp"

namespace engine {
namespace {

// Keys [t, v] or [t, x, y]; a single value stands for both axes (uniform scale, opacity).
std::vector<ClipKey> ReadKeys(const Json& clip, const char* channel) {
    std::vector<ClipKey> keys;
    auto it = clip.find(channel);
    if (it == clip.end() || !it->is_array()) {
        return keys;
    }
    for (const Json& k : *it) {
        ClipKey key;
        // A key without a readable time and first value is dropped alone; the rest of the channel
        // still loads.
        if (!k.is_array() || k.size() < 2 || !JsonFieldReader::As(k[0], key.time) ||
            !JsonFieldReader::As(k[1], key.value.x)) {
            continue;
        }
        // [0.3, 0.85] becomes (0.85, 0.85).
        if (k.size() < 3 || !JsonFieldReader::As(k[2], key.value.y)) {
            key.value.y = key.value.x;
        }
        keys.push_back(key);
    }
    // Sample and length() rely on time order. The stable sort keeps keys of equal time in document
    // order, so two keys at 0.5 make a jump to the second one's value.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    return keys;
}

// Needs at least one key. Times outside the keys hold the first or last value. With y keys 0 at 0
// s and -12 at 0.3 s, t = 0.15 gives u = 0.5 and y = -6.
Vector2 Sample(const std::vector<ClipKey>& keys, float t) {
    if (t <= keys.front().time) {
        return keys.front().value;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].time) {
            const ClipKey& a = keys[i - 1];
            const ClipKey& b = keys[i];
            // The divisor is above zero: the earlier checks left a.time <= t, and t < b.time.
            float u = (t - a.time) / (b.time - a.time);
            return {Lerp(a.value.x, b.value.x, u), Lerp(a.value.y, b.value.y, u)};
        }
    }
    return keys.back().value;
}

}  // namespace

float AnimationClip::length() const {
    float end = 0.0f;
    for (const auto* channel : {&position, &scale, &alpha}) {
        if (!channel->empty()) {
            end = std::max(end, channel->back().time);
        }
    }
    return end;
}

Animation::Animation() {
    WantUpdate();
}

void Animation::Awake() {
    if (!playAutomatically.empty()) {
        Play(playAutomatically);
    }
}

const AnimationClip* Animation::FindClip(const std::string& name) const {
    for (const AnimationClip& c : clips_) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

void Animation::Play(const std::string& clipName) {
    const AnimationClip* clip = FindClip(clipName);
    if (!clip) {
        Log::Error("No such animation clip: " + clipName);
        return;
    }
    playing_ = clip;
    time_ = 0.0f;
    // Shows the first pose at once instead of waiting for the next Update.
    Apply(*clip, 0.0f);
}

void Animation::Stop() {
    playing_ = nullptr;
}

bool Animation::IsPlaying(const std::string& clipName) const {
    return playing_ && playing_->name == clipName;
}

void Animation::Update() {
    if (!playing_) {
        return;
    }
    const float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (dt <= 0.0f) {
        return;
    }
    time_ += dt;
    const float length = playing_->length();
    // A looping clip of length 0 must not reach fmod, which would give NaN; it ends below like a
    // one-shot. With length 0.6, a clock of 0.65 wraps to 0.05.
    if (playing_->loop && length > 0.0f) {
        time_ = std::fmod(time_, length);
        Apply(*playing_, time_);
        return;
    }
    // Kept because playing_ is cleared before the last pose is applied.
    const AnimationClip* clip = playing_;
    if (time_ >= length) {
        playing_ = nullptr;
    }
    Apply(*clip, std::min(time_, length));
}

void Animation::Apply(const AnimationClip& clip, float t) {
    GameObject* go = gameObject();
    // A channel without keys leaves that property of the object untouched.
    if (!clip.position.empty()) {
        Vector2 p = Sample(clip.position, t);
        go->SetLocalPosition({p.x, p.y, go->localPosition().z});
    }
    if (!clip.scale.empty()) {
        Vector2 s = Sample(clip.scale, t);
        go->SetLocalScale({s.x, s.y, go->localScale().z});
    }
    if (!clip.alpha.empty()) {
        float a = Clamp(Sample(clip.alpha, t).x, 0.0f, 1.0f);
        if (auto* sprite = go->GetComponent<SpriteRenderer>()) {
            sprite->color.a = a;
        }
        for (const auto& c : go->components()) {
            if (auto* target = dynamic_cast<AlphaTarget*>(c.get()); target && c->IsAlive()) {
                target->SetAlpha(a);
            }
        }
    }
}

void Animation::ReadClips() {
    // Cleared first, since emptying clips_ would leave it dangling; reading therefore also stops a
    // running clip.
    playing_ = nullptr;
    clips_.clear();
    if (!clipsDoc_.is_object()) {
        return;
    }
    for (const auto& [name, node] : clipsDoc_.items()) {
        if (!node.is_object()) {
            Log::Error("Field of the wrong type: animation clip " + name);
            continue;
        }
        AnimationClip clip;
        clip.name = name;
        JsonFieldReader(node, "animation clip " + name).Read("loop", clip.loop);
        clip.position = ReadKeys(node, "position");
        clip.scale = ReadKeys(node, "scale");
        clip.alpha = ReadKeys(node, "alpha");
        clips_.push_back(std::move(clip));
    }
}

void Animation::Fields(FieldVisitor& v) {
    v.Field("playAutomatically", playAutomatically);
    v.Field("useUnscaledTime", useUnscaledTime);
    // The document itself is kept and written back, not the parsed clips.
    v.Field("clips", clipsDoc_);
    if (v.IsReading()) {
        ReadClips();
    }
}

}  // namespace engine
